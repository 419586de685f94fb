/*
 * Routes semantic actions, a control id with an action value, to the part of the workspace that
 * owns the id. perform_control tries owners in a fixed order, and the first to claim an id wins:
 * an open dialog alone, the palette by prefix, the card, connection and schema objects, the
 * sidebar toggle, Export, declared commands, the editor, the tabs, then the query page's divider
 * and menus. perform_object_control answers nullopt for ids it does not own, so the search goes
 * on, and false for its own ids that it refuses.
 */
#include "db_client_app.hpp"
#include "engine.hpp"
#include "results_tabs.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

// The connection's id text follows these prefixes, as navigator_access builds them; the dot after
// db.connection keeps remove ids from matching the connect prefix.
constexpr std::string_view CONNECTION_PREFIX = "db.connection:";
constexpr std::string_view REMOVE_PREFIX = "db.connection.remove:";
// This is matched as a bare prefix, so any id beginning with these characters goes to the palette.
constexpr std::string_view PALETTE_PREFIX = "db.palette";

bool is_kind(ActionValue const& value, std::initializer_list<ActionKind> kinds)
{
    return std::ranges::find(kinds, value.kind) != kinds.end();
}

} // namespace

bool DbClientApp::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    // Layout is requested only for a handled action, so unknown ids cost nothing.
    bool const handled = perform_control(context, control_id, value);
    if (handled)
        context.request_layout();
    return handled;
}

bool DbClientApp::perform_control(Context& context, std::string_view control_id, ActionValue const& value)
{
    // While the dialog is open only its own ids count, and all of them count as handled.
    if (m_dialog.is_open()) {
        if (!control_id.starts_with("db.modal."))
            return false;
        m_dialog.perform_semantic_action(context, control_id, value);
        return true;
    }
    if (control_id.starts_with(PALETTE_PREFIX))
        return m_palette.perform_semantic_action(context, control_id, value);
    // The card sees every remaining id before the workspace's own handlers and keeps any it
    // claims.
    if (m_card.perform_semantic_action(context, control_id, value))
        return true;
    if (auto const handled = perform_object_control(context, control_id, value))
        return *handled;

    if (control_id == "db.sidebar.toggle") {
        if (!is_kind(value, { ActionKind::Activate, ActionKind::Toggle }))
            return false;
        toggle_sidebar();
        return true;
    }
    // Invoked by id, an export answers with the operation's own refusal, as its typed
    // operation does, where the button only looks disabled.
    if (control_id == "db.results.export")
        return value.kind == ActionKind::Activate && export_shown_result();
    // A declared command runs on Activate only, and its own result is returned; other kinds answer
    // false.
    if (m_commands.find(control_id))
        return value.kind == ActionKind::Activate && m_commands.run(context, control_id);
    // SetText replaces the SQL on any tab, while Activate or Click only moves keyboard focus to
    // the editor, and only on the Query tab.
    if (control_id == "db.editor.sql") {
        if (value.kind == ActionKind::SetText) {
            replace_sql(value.text);
            return true;
        }
        if (!is_kind(value, { ActionKind::Activate, ActionKind::Click }))
            return false;
        if (m_session.results_tab() != ResultsTab::Query)
            return false;
        focus_region(context, Region::Editor);
        return true;
    }
    for (ResultsTab tab : RESULTS_TABS) {
        if (control_id == tab_control_id(tab)) {
            if (value.kind != ActionKind::Activate)
                return false;
            // The divider is drawn only on the query page, so focus is taken off it before the tab
            // changes.
            if (context.is_focused(m_divider))
                context.clear_focus();
            switch_tab(tab);
            return true;
        }
    }
    if (shows_query_page()) {
        if (m_divider.perform_semantic_action(context, control_id, value))
            return true;
        // A handled menu action is followed by applying its outcome: apply_divider_requests for
        // the resize menu, apply_chosen_snippet for the snippets menu.
        if (m_resize_menu.perform_semantic_action(context, control_id, value)) {
            apply_divider_requests(context);
            return true;
        }
        if (m_snippets_menu.perform_semantic_action(context, control_id, value)) {
            apply_chosen_snippet();
            return true;
        }
    }
    return false;
}

std::optional<bool> DbClientApp::perform_object_control(Context&, std::string_view control_id, ActionValue const& value)
{
    if (control_id.starts_with(REMOVE_PREFIX)) {
        // An id that fails to parse, or names no saved connection, is refused with false, as is
        // any kind but Activate. Otherwise the found position becomes the index given to
        // remove_connection.
        auto const id = Uuid::parse(control_id.substr(REMOVE_PREFIX.size()));
        auto const& connections = m_session.connections();
        auto const found = id ? std::ranges::find(connections, *id, &SavedConnection::id) : connections.end();
        if (value.kind != ActionKind::Activate || found == connections.end())
            return false;
        remove_connection(std::size_t(found - connections.begin()));
        return true;
    }
    if (control_id.starts_with(CONNECTION_PREFIX)) {
        // The id text goes unparsed into a Connect operation; Activate or Click succeeds when
        // execute_operation returns a value.
        return is_kind(value, { ActionKind::Activate, ActionKind::Click })
            && execute_operation(operation::Connect { std::string(control_id.substr(CONNECTION_PREFIX.size())) })
                   .has_value();
    }
    if (control_id == REFRESH_CONTROL_ID) {
        bool const activated = value.kind == ActionKind::Activate && m_session.connected();
        if (activated)
            m_session.refresh_catalog();
        return activated;
    }
    if (control_id.starts_with("db.schema:") || control_id.starts_with("db.table:")) {
        bool const table = control_id.starts_with("db.table:");
        // Schema ids respond to Activate only, and table ids also to Click. A schema id must
        // resolve to a schema toggle and a table id to a table selection, and any other pairing
        // answers false.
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
    return std::nullopt;
}

} // namespace db_client::app
