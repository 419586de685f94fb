/*
 * Builds the window's accessibility tree for assistive technology and automation. accessibility()
 * picks the root. While a dialog is open it is the dialog's own tree, and with no saved connection
 * it is nothing. Otherwise it is a pane holding the navigator from navigator_access(), a workspace
 * with the tab list and the panel from tab_panel_access(), and, when they give a tree, a sidebar
 * toggle and any open card or palette. States are read afresh from the session, editor and
 * keyboard region on each call, and rects come from the last layout and draw.
 */
#include "db_client_app.hpp"
#include "engine.hpp"
#include "query_result.hpp"
#include "results_tabs.hpp"
#include "status_text.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

// Sets only role, label, id and action id, moving the strings in, and omitted ids stay empty.
// Callers fill states, value, rect and children afterwards.
AccessNode node(AccessRole role, std::string label, std::string id = {}, std::string action_id = {})
{
    AccessNode made;
    made.role = role;
    made.label = std::move(label);
    made.id = std::move(id);
    made.action_id = std::move(action_id);
    return made;
}

} // namespace

std::optional<AccessNode> DbClientApp::accessibility() const
{
    // An open dialog stands in for the whole window, so nothing behind it is exposed.
    if (m_dialog.is_open())
        return m_dialog.accessibility();
    // With no connection the empty state is the only child and speaks for the window.
    if (m_session.connections().empty())
        return std::nullopt;
    AccessNode workspace = node(AccessRole::Pane, "Database workspace", "db.workspace");
    workspace.rect = m_rects.content;
    AccessNode tabs = node(AccessRole::TabList, "Workspace views", "db.tabs");
    // There is one Tab per entry of RESULTS_TABS, in that order, and only the session's current
    // tab is marked selected.
    for (ResultsTab tab : RESULTS_TABS) {
        AccessNode button = node(AccessRole::Tab, std::string(tab_label(tab)), std::string(tab_control_id(tab)));
        button.states.selected = tab == m_session.results_tab();
        tabs.children.push_back(std::move(button));
    }
    workspace.children = { std::move(tabs), tab_panel_access() };

    AccessNode root = node(AccessRole::Pane, "Database Client");
    root.description = "Collaborative database connections and SQL workspace";
    root.rect = rect();
    root.children = { navigator_access(), std::move(workspace) };
    // This is the same test draw_toolbar uses to make room for the toggle: a narrow window, or a
    // reveal short of 0.999, so a reveal that is nearly finished counts as open. The toggle's rect
    // is the hit area recorded by the last draw.
    if (is_narrow(rect()) || m_sidebar.reveal < 0.999) {
        AccessNode toggle = node(AccessRole::Button, "Toggle database navigator", {}, "db.sidebar.toggle");
        // Reports wants_open(), the state asked for, not how far the reveal has got.
        toggle.states.expanded = m_sidebar.wants_open();
        toggle.rect = m_hits.sidebar_toggle;
        root.children.push_back(std::move(toggle));
    }
    if (auto card = m_card.accessibility())
        root.children.push_back(std::move(*card));
    if (auto palette = m_palette.accessibility())
        root.children.push_back(std::move(*palette));
    return root;
}

// Returns a pane of three children: the connections list, the New connection button and the schema
// tree. Row ids append the connection's id text to db.connection:, which perform_object_control
// turns into a Connect. Remove buttons use db.connection.remove:, whose id text it parses back
// into a list index. Sample connections get no remove button.
AccessNode DbClientApp::navigator_access() const
{
    Region const region = keyboard_region();
    AccessNode connections = node(AccessRole::List, "Connections", "db.connections");
    connections.states.focusable = true;
    connections.states.focused = region == Region::Connections;
    for (std::size_t index = 0; index < m_session.connections().size(); ++index) {
        SavedConnection const& saved = m_session.connections()[index];
        bool const active = index == m_session.active_index();
        AccessNode row = node(AccessRole::ListItem, saved.name, "db.connection:" + saved.id.to_text());
        row.description = connection_target_label(saved);
        // Only the active row gets the encryption label, and only when the session reports one;
        // other rows get nullopt and skip it.
        if (auto const encryption = active ? m_session.encryption() : std::nullopt)
            row.description += " · " + encryption_label(*encryption);
        row.states.selected = active;
        // The selected row counts as active only once connected, and as busy while it waits for
        // the worker.
        row.states.active = active && m_session.connected();
        row.states.busy = active && waits_for_worker();
        // The row the keyboard is on, as a list's current item.
        row.states.focused = region == Region::Connections && index == m_connection_cursor;
        if (!saved.is_sample)
            row.children.push_back(
                node(AccessRole::Button, "Remove " + saved.name, "db.connection.remove:" + saved.id.to_text()));
        connections.children.push_back(std::move(row));
    }
    AccessNode new_connection = node(AccessRole::Button, "New connection", {}, "db.new-connection");
    new_connection.description = "Shortcut: Control N";
    AccessNode schema = node(AccessRole::Tree, "Schema", "db.schema-tree");
    schema.children = access_nodes(m_tree, m_session.catalog(), m_session.selected_table());
    schema.states.focusable = true;
    schema.states.focused = region == Region::Tree;
    AccessNode navigator = node(AccessRole::Pane, "Database navigator", "db.sidebar");
    navigator.rect = m_rects.sidebar;
    navigator.children = { std::move(connections), std::move(new_connection), std::move(schema) };
    return navigator;
}

// Assembles the current tab's panel, labelled with that tab, in reading order. The order is the
// unsaved banner when present, query toolbar, SQL editor, the query page's divider, menus, header,
// error and transaction buttons, the result table with Export, the data rows, then the status.
AccessNode DbClientApp::tab_panel_access() const
{
    AccessNode tools = node(AccessRole::Toolbar, "Query tools", "db.query-toolbar");
    // A button whose accessibility() gives nothing is left out; Run and Stop are both in m_toolbar
    // although only one is drawn at a time.
    for (auto const& button : m_toolbar) {
        // Drawn once at least: the buttons have their places.
        if (auto button_node = button->accessibility())
            tools.children.push_back(std::move(*button_node));
    }
    AccessNode sql = node(AccessRole::TextInput, "SQL query", {}, "db.editor.sql");
    sql.value = m_editor.text();
    sql.rect = m_rects.editor;
    sql.states.focusable = true;
    sql.states.focused = m_editor.is_focused();

    AccessNode panel = node(AccessRole::TabPanel, std::string(tab_label(m_session.results_tab())), "db.tab-panel");
    if (m_document.unsaved) {
        AccessNode banner = node(AccessRole::Status, "Workspace not saved", "db.workspace.unsaved");
        banner.value = unsaved_banner_text(*m_document.unsaved);
        banner.rect = m_rects.banner;
        panel.children.push_back(std::move(banner));
    }
    panel.children.push_back(std::move(tools));
    panel.children.push_back(std::move(sql));
    if (shows_query_page()) {
        // The divider, resize menu and snippets menu each add whatever nodes collect_access_nodes
        // finds in them, in that order.
        for (Widget const* child : { static_cast<Widget const*>(&m_divider), static_cast<Widget const*>(&m_resize_menu),
                 static_cast<Widget const*>(&m_snippets_menu) })
            for (auto& child_node : collect_access_nodes(*child))
                panel.children.push_back(std::move(child_node));
    }
    if (shows_query_page()) {
        // The header as drawn, with the running time, and the whole of a failure's text.
        AccessNode header = node(AccessRole::Status, "Results header", "db.results.header");
        // The header is read at the current time, so its value changes between calls while a query
        // runs. results_header keeps only a failure's first line, which is why the error node
        // below carries the full text.
        header.value = results_header(Clock::now());
        header.description = header.value;
        header.rect = m_rects.results_header;
        panel.children.push_back(std::move(header));
        if (m_session.status().kind == SessionStatus::Kind::Failed) {
            AccessNode error = node(AccessRole::Status, "Query error", "db.results.error");
            error.value = m_session.status().text;
            panel.children.push_back(std::move(error));
        }
        for (CommandButton const* button : { &m_commit_button, &m_rollback_button }) {
            if (auto button_node = button->accessibility())
                panel.children.push_back(std::move(*button_node));
        }
    }
    // This node is present whenever the session holds a result, on any tab, and Export follows it
    // only if its button yields a node.
    if (auto const& result = m_session.current_result()) {
        AccessNode results = node(AccessRole::Table, "Query results", "db.query-results");
        results.value = result_summary(*result);
        results.rect = m_rects.results;
        results.states.focusable = true;
        results.states.focused = keyboard_region() == Region::Results;
        panel.children.push_back(std::move(results));
        if (auto export_csv = m_export_button.accessibility())
            panel.children.push_back(std::move(*export_csv));
    }
    if (m_session.results_tab() == ResultsTab::Data) {
        // The page of rows shown, for screen readers and automation: "main.tracks   ·   rows 1–15 of 15".
        AccessNode rows = node(AccessRole::Table, "Table rows");
        // With no table selected data_page_line gives nothing, and both fields become empty
        // strings.
        rows.description = data_page_line(m_session).value_or("");
        rows.value = rows.description;
        rows.rect = m_rects.data_grid;
        rows.states.focusable = true;
        rows.states.focused = keyboard_region() == Region::Results;
        panel.children.push_back(std::move(rows));
    }
    // The last child holds the same status_summary text the status bubble draws.
    panel.children.push_back(node(AccessRole::Status, status_summary(), "db.status"));
    return panel;
}

} // namespace db_client::app
