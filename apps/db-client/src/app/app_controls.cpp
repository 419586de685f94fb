#include <array>

#include "db_client_app.hpp"
#include "engine.hpp"
#include "query_result.hpp"
#include "status_text.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

constexpr std::string_view CONNECTION_PREFIX = "db.connection:";
constexpr std::string_view REMOVE_PREFIX = "db.connection.remove:";

bool is_kind(ActionValue const& value, std::initializer_list<ActionKind> kinds)
{
    return std::ranges::find(kinds, value.kind) != kinds.end();
}

AccessNode node(AccessRole role, std::string label, std::string id = {}, std::string action_id = {})
{
    AccessNode made;
    made.role = role;
    made.label = std::move(label);
    made.id = std::move(id);
    made.action_id = std::move(action_id);
    return made;
}

std::string_view tab_label(ResultsTab tab)
{
    switch (tab) {
    case ResultsTab::Query:
        return "Query";
    case ResultsTab::Data:
        return "Data";
    case ResultsTab::Structure:
        return "Structure";
    }
    return {};
}

std::string_view tab_control_id(ResultsTab tab)
{
    switch (tab) {
    case ResultsTab::Query:
        return "db.tab:query";
    case ResultsTab::Data:
        return "db.tab:data";
    case ResultsTab::Structure:
        return "db.tab:structure";
    }
    return {};
}

constexpr std::array<ResultsTab, 3> TABS { ResultsTab::Query, ResultsTab::Data, ResultsTab::Structure };

} // namespace

bool DbClientApp::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    bool const handled = perform_control(context, control_id, value);
    if (handled)
        context.request_layout();
    return handled;
}

bool DbClientApp::perform_control(Context& context, std::string_view control_id, ActionValue const& value)
{
    if (control_id.starts_with(REMOVE_PREFIX)) {
        auto const id = Uuid::parse(control_id.substr(REMOVE_PREFIX.size()));
        auto const& connections = m_session.connections();
        auto const found = id ? std::ranges::find(connections, *id, &SavedConnection::id) : connections.end();
        if (value.kind != ActionKind::Activate || found == connections.end())
            return false;
        remove_connection(std::size_t(found - connections.begin()));
        return true;
    }
    if (control_id.starts_with(CONNECTION_PREFIX)) {
        return is_kind(value, { ActionKind::Activate, ActionKind::Click })
            && execute_operation(operation::Connect { std::string(control_id.substr(CONNECTION_PREFIX.size())) })
                   .has_value();
    }
    if (control_id.starts_with("db.schema:") || control_id.starts_with("db.table:")) {
        bool const table = control_id.starts_with("db.table:");
        if (!(value.kind == ActionKind::Activate || (table && value.kind == ActionKind::Click)))
            return false;
        TreeHit const tree_hit = hit_for_control(m_session.catalog(), control_id);
        if (auto const* schema = std::get_if<tree_hit::ToggleSchema>(&tree_hit); schema && !table) {
            toggle_schema(m_tree, schema->schema);
            return true;
        }
        if (auto const* selected = std::get_if<tree_hit::SelectTable>(&tree_hit); selected && table) {
            open_table(selected->table);
            return true;
        }
        return false;
    }
    if (control_id == "db.new-connection")
        return false; // handled once the connection dialog exists
    if (control_id == "db.sidebar.toggle") {
        if (!is_kind(value, { ActionKind::Activate, ActionKind::Toggle }))
            return false;
        toggle_sidebar();
        return true;
    }
    if (control_id == "db.query.run" || control_id == "db.query.snippets") {
        if (value.kind != ActionKind::Activate)
            return false;
        if (control_id == "db.query.run")
            request_run();
        else
            m_snippets_open = !m_snippets_open;
        return true;
    }
    if (control_id == "db.editor.sql") {
        if (value.kind == ActionKind::SetText) {
            replace_sql(value.text);
            return true;
        }
        if (!is_kind(value, { ActionKind::Activate, ActionKind::Click }))
            return false;
        m_editor.set_focused(true);
        context.set_focus(m_editor);
        return true;
    }
    for (ResultsTab tab : TABS) {
        if (control_id == tab_control_id(tab)) {
            if (value.kind != ActionKind::Activate)
                return false;
            switch_tab(tab);
            return true;
        }
    }
    if (shows_query_page()) {
        if (m_divider.perform_semantic_action(context, control_id, value))
            return true;
        if (m_resize_menu.perform_semantic_action(context, control_id, value)) {
            apply_divider_requests(context);
            return true;
        }
    }
    return false;
}

std::optional<AccessNode> DbClientApp::accessibility() const
{
    if (m_session.connections().empty())
        return std::nullopt;

    AccessNode connections = node(AccessRole::List, "Connections", "db.connections");
    for (std::size_t index = 0; index < m_session.connections().size(); ++index) {
        SavedConnection const& saved = m_session.connections()[index];
        bool const active = index == m_session.active_index();
        AccessNode row = node(AccessRole::ListItem, saved.name, std::string(CONNECTION_PREFIX) + saved.id.to_text());
        row.description = connection_target_label(saved);
        row.states.selected = active;
        row.states.active = active && m_session.connected();
        row.states.busy = active && waits_for_worker();
        if (!saved.is_sample)
            row.children.push_back(
                node(AccessRole::Button, "Remove " + saved.name, std::string(REMOVE_PREFIX) + saved.id.to_text()));
        connections.children.push_back(std::move(row));
    }
    AccessNode new_connection = node(AccessRole::Button, "New connection", {}, "db.new-connection");
    new_connection.description = "Shortcut: Control N";
    AccessNode schema = node(AccessRole::Tree, "Schema", "db.schema-tree");
    schema.children = access_nodes(m_tree, m_session.catalog(), m_session.selected_table());
    AccessNode navigator = node(AccessRole::Pane, "Database navigator", "db.sidebar");
    navigator.rect = m_rects.sidebar;
    navigator.children = { std::move(connections), std::move(new_connection), std::move(schema) };

    AccessNode tabs = node(AccessRole::TabList, "Workspace views", "db.tabs");
    for (ResultsTab tab : TABS) {
        AccessNode button = node(AccessRole::Tab, std::string(tab_label(tab)), std::string(tab_control_id(tab)));
        button.states.selected = tab == m_session.results_tab();
        tabs.children.push_back(std::move(button));
    }

    AccessNode run = node(AccessRole::Button, "Run query", {}, "db.query.run");
    run.description = "Shortcut: Control Enter";
    run.rect = m_hits.run;
    AccessNode snippets = node(AccessRole::Button, "SQL snippets", {}, "db.query.snippets");
    snippets.rect = m_hits.snippets;
    snippets.states.expanded = m_snippets_open;
    AccessNode tools = node(AccessRole::Toolbar, "Query tools", "db.query-toolbar");
    tools.children = { std::move(run), std::move(snippets) };
    AccessNode sql = node(AccessRole::TextInput, "SQL query", {}, "db.editor.sql");
    sql.value = m_editor.text();
    sql.rect = m_rects.editor;
    sql.states.focusable = true;
    sql.states.focused = m_editor.is_focused();

    AccessNode panel = node(AccessRole::TabPanel, std::string(tab_label(m_session.results_tab())), "db.tab-panel");
    panel.children.push_back(std::move(tools));
    panel.children.push_back(std::move(sql));
    if (shows_query_page()) {
        for (auto& child_node : collect_access_nodes(m_divider))
            panel.children.push_back(std::move(child_node));
        for (auto& child_node : collect_access_nodes(m_resize_menu))
            panel.children.push_back(std::move(child_node));
    }
    if (auto const& result = m_session.current_result()) {
        AccessNode results = node(AccessRole::Table, "Query results", "db.query-results");
        results.value = result_summary(*result);
        results.rect = m_rects.results;
        panel.children.push_back(std::move(results));
    }
    if (m_session.results_tab() == ResultsTab::Data) {
        // The page of rows shown, for screen readers and automation: "main.tracks   ·   rows 1–15 of 15".
        AccessNode rows = node(AccessRole::Table, "Table rows");
        rows.description = data_page_line(m_session).value_or("");
        rows.value = rows.description;
        rows.rect = m_rects.data_grid;
        panel.children.push_back(std::move(rows));
    }
    panel.children.push_back(node(AccessRole::Status, status_summary(), "db.status"));

    AccessNode workspace = node(AccessRole::Pane, "Database workspace", "db.workspace");
    workspace.rect = m_rects.content;
    workspace.children = { std::move(tabs), std::move(panel) };

    AccessNode root = node(AccessRole::Pane, "Database Client");
    root.description = "Collaborative database connections and SQL workspace";
    root.rect = rect();
    root.children = { std::move(navigator), std::move(workspace) };
    if (is_narrow(rect()) || m_sidebar.reveal < 0.999) {
        AccessNode toggle = node(AccessRole::Button, "Toggle database navigator", {}, "db.sidebar.toggle");
        toggle.states.expanded = m_sidebar.wants_open();
        toggle.rect = m_hits.sidebar_toggle;
        root.children.push_back(std::move(toggle));
    }
    return root;
}

} // namespace db_client::app
