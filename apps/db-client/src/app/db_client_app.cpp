#include "db_client_app.hpp"

#include <chrono>
#include <cmath>

#include "db_action_object.hpp"
#include "db_search_provider.hpp"
#include "document_reads.hpp"
#include "editor_text.hpp"
#include "failure_place.hpp"
#include "sample_database.hpp"
#include "snippets.hpp"
#include "status_text.hpp"
#include "vesk_ui/text_renderer.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

constexpr double REWRAP_THRESHOLD = 0.5;
/// How often saving into a folder that could not be written is tried again.
constexpr std::chrono::seconds SAVE_RETRY { 1 };

} // namespace

DbClientApp::DbClientApp(Session session, bool sample_workspace, WorkspaceDocument document)
    : m_session(std::move(session))
    , m_document(std::move(document))
    , m_empty_state("No connection yet",
          "Connect to a PostgreSQL, MySQL or SQLite database to browse its schema and run queries.", "New connection",
          "db.new-connection")
    , m_last_layout(Clock::now())
    , m_sample_workspace(sample_workspace)
{
    register_db_action(m_registry);
    // Every replicated edit the host applies, the palette's as well as the workspace's own, is saved.
    m_host.set_report_typed_action([this](vesk_actions::dispatch::DispatchReport const&) { commit_document(); });
    m_palette.add_provider(std::make_shared<DbSearchProvider>(m_catalog));
    m_dialog.set_save_handler([this](SavedConnection connection) { add_connection(std::move(connection)); });
    // The card runs the statements as they were asked about, whatever the editor holds now.
    m_card.set_run_handler([this](std::string const&) { run_statements(std::exchange(m_pending_statements, {})); });
    m_status_summary = app::status_summary(m_session);
}

DbClientApp::~DbClientApp() = default;

std::string DbClientApp::status_summary() const { return app::status_summary(m_session); }

void DbClientApp::pin_status_bubble(TimePoint now)
{
    m_bubble_pinned = true;
    m_bubble.poke(now);
    m_bubble.set_hover(true, now);
}

// ---- The per-frame sync, in its fixed order.

void DbClientApp::sync(Context& context)
{
    keep_layout(context);
    m_divider.sync(context);
    apply_divider_requests(context);
    apply_chosen_snippet();
    if (m_empty_state.take_activated())
        open_connection_dialog();
    if (!std::exchange(m_initialised, true) && m_sample_workspace && read_editor_sql(m_document.doc).empty()) {
        write_editor_sql(m_document.doc, FIRST_QUERY);
        commit_document();
    }
    follow_saving(context);
    m_session.poll();
    // The Data tab reads the pages of the rows its grid shows, wherever it was scrolled to.
    if (m_session.results_tab() == ResultsTab::Data && m_data_grid.rect.height() > 0 && m_data_grid.paged
        && m_data_grid_table == m_session.data_order_generation())
        m_session.show_data_rows(m_data_grid.first_row, visible_rows(m_data_grid));
    if (auto const failure = m_session.take_failure())
        show_failure(*failure);
    // An export started by a typed operation advances in that operation's poll, which answers
    // only once the file is written; one started from the workspace has no poll but this.
    if (!m_in_flight)
        advance_export();
    receive_document();
    if (!m_sample_workspace)
        read_document_connections();
    bind_editor();
    m_editor.mark_statement_to_run(m_session.dialect());
    if (auto published = refresh_catalog(*m_catalog, catalog_inputs()); !published)
        m_session.show_status({ SessionStatus::Kind::Failed, std::move(published.error()) });
    if (m_palette.is_open())
        offer_workspace_verbs();
    m_palette.sync(context);
    if (m_sidebar.is_animating())
        context.request_layout();
}

void DbClientApp::follow_saving(Context& context)
{
    // Tried at the first frame, so that a folder that cannot be written is told at once, and
    // then again on the frames there are anyway: an idle window stays idle.
    TimePoint const now = context.now();
    if (!m_save_tried || (m_document.unsaved && now - *m_save_tried >= SAVE_RETRY)) {
        m_save_tried = now;
        (void)m_document.commit();
    }
    // Nothing is taken in that could not be kept.
    bool const unsaved = m_document.unsaved.has_value();
    m_editor.set_locked(unsaved);
    if (unsaved != std::exchange(m_banner_shown, unsaved))
        context.request_layout();
}

void DbClientApp::show_failure(StatementFailure const& failure)
{
    auto const place = failure_place(m_editor.text(), failure, m_session.dialect());
    m_editor.flag(place);
    if (failure.in_script && stands_in(m_editor.text(), failure))
        m_editor.set_selection(editing::Selection::caret(place ? place->first : failure.statement.offset));
}

void DbClientApp::apply_divider_requests(Context& context)
{
    if (auto const request = m_divider.take_request()) {
        if (auto const* nudge = std::get_if<divider_request::Nudge>(&*request))
            nudge_height(nudge->delta);
        else if (std::holds_alternative<divider_request::Reset>(*request))
            set_manual_height(false, 0);
        else
            open_resize_menu(context);
    }
    if (auto const chosen = m_resize_menu.take_chosen()) {
        switch (*chosen) {
        case QueryResizeMenu::Increase:
            nudge_height(NUDGE_STEP);
            break;
        case QueryResizeMenu::Decrease:
            nudge_height(-NUDGE_STEP);
            break;
        case QueryResizeMenu::Reset:
            set_manual_height(false, 0);
            break;
        }
    }
}

void DbClientApp::apply_chosen_snippet()
{
    if (auto const chosen = m_snippets_menu.take_chosen(); chosen && *chosen < SNIPPETS.size())
        replace_sql(SNIPPETS[*chosen].sql);
}

void DbClientApp::read_document_connections()
{
    m_session.set_connections(read_connections(m_document.doc));
    if (!m_pending_selection)
        return;
    auto const& connections = m_session.connections();
    for (std::size_t index = 0; index < connections.size(); ++index) {
        if (connections[index].id.to_text() == *m_pending_selection) {
            m_session.set_active_index(index);
            m_session.connect_active();
            m_pending_selection.reset();
            return;
        }
    }
}

void DbClientApp::receive_document()
{
    // Merged changes are read below like this copy's own: connections, the editor's text, the
    // catalog's saved queries.
    if (auto received = m_document.receive(); !received)
        m_session.show_status({ SessionStatus::Kind::Failed, "The workspace folder: " + received.error() });
}

void DbClientApp::commit_document()
{
    // An edit that cannot be saved must not be lost silently.
    if (auto saved = m_document.commit(); !saved)
        m_session.show_status({ SessionStatus::Kind::Failed, "The workspace could not be saved: " + saved.error() });
}

void DbClientApp::bind_editor()
{
    m_editor.bind(m_document.doc);
    // A shared text made here goes to the folder at once, so that a copy starting later edits
    // this one instead of making its own.
    if (m_document.doc.has_open_transaction())
        commit_document();
    if (m_editor.take_changed())
        m_layout_changed = true;
}

void DbClientApp::write_editor_change()
{
    if (m_editor.needs_commit())
        commit_document();
    if (m_editor.take_changed())
        lay_out();
}

void DbClientApp::replace_sql(std::string_view sql)
{
    bind_editor();
    m_editor.replace_text(sql);
    write_editor_change();
    lay_out();
}

// ---- Heights of the query editor.

void DbClientApp::set_manual_height(bool manual, double height)
{
    if (manual)
        m_manual_height = std::isnan(height) ? 0.0 : std::max(height, 0.0);
    else
        m_manual_height.reset();
    lay_out();
}

void DbClientApp::nudge_height(double delta)
{
    double const current = m_manual_height ? *m_manual_height : m_rects.editor.height();
    set_manual_height(true, current + delta);
}

void DbClientApp::open_resize_menu(Context& context)
{
    m_resize_menu.open(context, m_rects.divider, m_rects.content);
    m_layout_changed = true;
}

void DbClientApp::toggle_snippets_menu(Context& context)
{
    if (m_snippets_menu.is_open())
        m_snippets_menu.close();
    else
        m_snippets_menu.open(context, m_hits.snippets, rect());
    m_layout_changed = true;
}

void DbClientApp::switch_tab(ResultsTab tab)
{
    m_session.select_tab(tab);
    lay_out();
}

void DbClientApp::toggle_sidebar() { m_sidebar.toggle(); }

void DbClientApp::close_sidebar() { m_sidebar.close(); }

Rect DbClientApp::sidebar_edge() const
{
    constexpr double GRIP = 3;
    if (is_narrow(rect()) || m_sidebar.reveal < 0.999 || m_session.connections().empty())
        return {};
    double const edge = m_rects.sidebar.right;
    return { edge - GRIP, m_rects.sidebar.top, edge + GRIP, m_rects.sidebar.bottom };
}

// ---- This user's layout and last selection.

void DbClientApp::keep_layout(Context& context)
{
    if (!m_kept) {
        m_kept = read_kept_layout(context);
        m_manual_height = m_kept->editor_height;
        m_sidebar_width = m_kept->sidebar_width;
        // The sample workspace starts as it always does; a kept workspace where it was left.
        if (!m_sample_workspace && m_kept->connection && !m_pending_selection) {
            m_pending_selection = m_kept->connection;
            if (m_kept->table)
                m_pending_table.emplace(*m_kept->connection, *m_kept->table);
        }
        lay_out();
        return;
    }
    SavedConnection const* active = m_session.connected() ? m_session.active_connection() : nullptr;
    if (m_pending_table && active) {
        auto const& [connection, wanted] = *m_pending_table;
        if (active->id.to_text() != connection) {
            m_pending_table.reset();
        } else if (find_table(m_session.catalog(), wanted)) {
            open_table(wanted);
            m_pending_table.reset();
            return;
        }
    }
    KeptLayout now;
    now.editor_height = m_manual_height;
    now.sidebar_width = m_sidebar_width;
    if (active) {
        now.connection = active->id.to_text();
        now.table = m_session.selected_table();
    } else {
        // Until a connection is made, what was kept stays.
        now.connection = m_kept->connection;
        now.table = m_kept->table;
    }
    if (now != *m_kept) {
        write_kept_layout(context, now, *m_kept);
        m_kept = std::move(now);
    }
}

// ---- Layout.

LayoutNode DbClientApp::build_layout(Context&) { return {}; }

Size DbClientApp::measure(Context&, KnownSize known, AvailableSpace available)
{
    return { known.width.value_or(available.width.value_or(1280)), known.height.value_or(available.height.value_or(800)) };
}

void DbClientApp::apply_layout(Context& context, Rect rect)
{
    set_rect(rect);
    TimePoint const now = context.now();
    double const seconds = std::chrono::duration<double>(now - m_last_layout).count();
    m_last_layout = now;
    m_sidebar.apply_width(is_narrow(rect));
    m_sidebar.animate(seconds);
    lay_out();
    // The editor measures its text at the width it was given; the automatic height follows it.
    m_editor.apply_layout(context, m_rects.editor);
    lay_out();
    Rect const content = m_rects.content;
    m_empty_state.apply_layout(context, { content.left, content.top + m_metrics.toolbar, content.right, content.bottom });
    m_resize_menu.reanchor(context.text(), m_rects.divider, content);
    m_snippets_menu.reanchor(context.text(), m_hits.snippets, rect);
    m_card.apply_layout(context, rect);
    m_dialog.apply_layout(context, rect);
    m_palette.apply_layout(context, rect);
}

void DbClientApp::open_connection_dialog()
{
    m_dialog.open();
    m_snippets_menu.close();
    m_layout_changed = true;
}

void DbClientApp::open_palette(Context& context)
{
    m_snippets_menu.close();
    offer_workspace_verbs();
    m_palette.open(context, rect());
}

CatalogInputs DbClientApp::catalog_inputs() const
{
    return { m_session, m_document.doc, m_editor.text(), !m_sample_workspace };
}

void DbClientApp::offer_workspace_verbs()
{
    // Built only for an open palette: Save current query holds a copy of the editor's text.
    auto resource = workspace_resource(catalog_inputs());
    for (auto& verb : m_commands.verbs())
        resource.verbs.push_back(std::move(verb));
    m_palette.set_resource(std::move(resource), std::string(DB_RESOURCE_NAMESPACE));
}

std::vector<CommandButton*> DbClientApp::shown_buttons()
{
    std::vector<CommandButton*> shown;
    if (!shows_query_page())
        return shown;
    for (auto const& button : m_toolbar)
        shown.push_back(button.get());
    for (CommandButton* button : { &m_export_button, &m_commit_button, &m_rollback_button }) {
        if (!button->rect().is_empty())
            shown.push_back(button);
    }
    return shown;
}

void DbClientApp::lay_out()
{
    LayoutInput input;
    input.window = rect();
    input.reveal = m_sidebar.reveal;
    input.slide = m_sidebar.slide_fraction();
    input.connection_count = m_session.connections().size();
    input.metrics = m_metrics;
    input.tab = m_session.results_tab();
    input.manual_height = m_manual_height;
    input.sidebar_width = m_sidebar_width.value_or(SIDEBAR_WIDTH);
    input.editor_content_height = m_editor.content_height();
    input.line_height = m_editor.line_height();
    input.banner = m_document.unsaved.has_value();
    m_rects = lay_out_workspace(input);
    m_tree.rect = m_rects.schema_tree;
    place(m_query_grid, m_rects.results);
    place(m_data_grid, m_rects.data_grid);
    m_editor.place(m_rects.editor);
    m_divider.place(m_rects.divider, m_rects.editor_height, !m_manual_height);
    float const width = float(std::max(m_rects.editor.width(), 1.0));
    if (std::abs(width - m_editor.wrap_width()) > REWRAP_THRESHOLD) {
        m_editor.set_wrap_width(width);
        m_layout_changed = true;
    }
}

bool DbClientApp::needs_layout_tree()
{
    bool const menu_shown = shows_query_page() && (m_resize_menu.is_open() || m_snippets_menu.is_open());
    auto const shape
        = std::tuple { m_session.connections().empty(), menu_shown, m_session.results_tab(), m_dialog.is_open() };
    bool const changed = std::exchange(m_layout_changed, false) || m_tree_shape != shape;
    m_tree_shape = shape;
    return changed;
}

std::vector<Widget*> DbClientApp::children()
{
    // The dialog is modal: while it is open it is the only child.
    if (m_dialog.is_open())
        return { &m_dialog };
    std::vector<Widget*> shown;
    if (m_session.connections().empty())
        shown = { &m_empty_state };
    else if (m_session.results_tab() == ResultsTab::Query)
        shown = { &m_editor, &m_divider };
    if (shows_query_page()) {
        for (ContextMenu* menu : { static_cast<ContextMenu*>(&m_resize_menu), static_cast<ContextMenu*>(&m_snippets_menu) })
            if (menu->is_open())
                shown.push_back(menu);
    }
    if (m_card.is_open())
        shown.push_back(&m_card);
    // Last: drawn on top of everything.
    shown.push_back(&m_palette);
    return shown;
}

// ---- What the toolkit asks between frames.

bool DbClientApp::needs_frame(TimePoint now) const
{
    // The save dialog answers from its own thread, so its answer is looked for every frame.
    return m_sidebar.is_animating() || waits_for_worker() || m_export.is_waiting() || m_bubble.needs_frame(now)
        || m_palette.needs_frame(now);
}

CursorShape DbClientApp::cursor_shape(Point position) const
{
    if (m_session.connections().empty())
        return m_empty_state.cursor_shape(position);
    if (m_sidebar_drag || sidebar_edge().contains(position))
        return CursorShape::ResizeHorizontal;
    if (m_session.results_tab() != ResultsTab::Query)
        return CursorShape::Default;
    if (m_divider.rect().contains(position))
        return CursorShape::ResizeVertical;
    for (auto const& button : m_toolbar) {
        if (button->rect().contains(position))
            return button->cursor_shape(position);
    }
    for (CommandButton const* button : { &m_export_button, &m_commit_button, &m_rollback_button }) {
        if (button->rect().contains(position))
            return button->cursor_shape(position);
    }
    return m_editor.cursor_shape(position);
}

bool DbClientApp::accepts_text_input() const
{
    return shows_query_page() && m_editor.is_focused();
}

std::optional<Rect> DbClientApp::ime_cursor_rect() const
{
    return accepts_text_input() ? m_editor.ime_cursor_rect() : std::nullopt;
}

std::optional<TextReview> DbClientApp::text_review() const
{
    return m_session.results_tab() == ResultsTab::Query ? m_editor.text_review() : std::nullopt;
}

std::string DbClientApp::get_state() const
{
    return m_session.results_tab() == ResultsTab::Query ? m_editor.get_state() : std::string();
}

void DbClientApp::set_state(std::string_view state)
{
    if (m_session.results_tab() == ResultsTab::Query)
        m_editor.set_state(state);
}

bool DbClientApp::shows_query_page() const
{
    return !m_session.connections().empty() && m_session.results_tab() == ResultsTab::Query;
}

bool DbClientApp::waits_for_worker() const { return m_session.pending_replies() > 0; }

} // namespace db_client::app
