#include <algorithm>

#include "db_client_app.hpp"
#include "snippets.hpp"
#include "vesk_ui/row_scroll.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

template<typename Key>
std::optional<Key> hit(std::vector<std::pair<Key, Rect>> const& regions, Point point)
{
    for (auto const& [key, area] : regions) {
        if (area.contains(point))
            return key;
    }
    return std::nullopt;
}

bool is_shortcut(Modifiers modifiers) { return modifiers.control || modifiers.super; }

} // namespace

bool DbClientApp::handle_event(Context& context, Event const& event)
{
    // The dialog is modal: it takes every event while it is open.
    if (m_dialog.is_open()) {
        bool const consumed = m_dialog.handle_event(context, event);
        if (!m_dialog.is_open())
            context.request_layout();
        return consumed;
    }
    if (m_palette.is_open())
        return m_palette.handle_event(context, event);
    if (auto const* key = std::get_if<KeyPress>(&event))
        return handle_key(context, *key);
    if (auto const* move = std::get_if<PointerMove>(&event)) {
        handle_move(context, *move);
        return true;
    }
    if (auto const* press = std::get_if<PointerPress>(&event))
        return handle_press(context, *press);
    if (auto const* release = std::get_if<PointerRelease>(&event)) {
        m_drag.reset();
        handle_export_release(release->position);
        // The editor ends its selection drag wherever the button comes up.
        return shows_query_page() && m_editor.handle_event(context, event);
    }
    if (auto const* wheel = std::get_if<Wheel>(&event))
        return handle_wheel(context, *wheel);
    if (std::holds_alternative<TextCommit>(event) || std::holds_alternative<Preedit>(event)) {
        if (!shows_query_page())
            return false;
        bool const consumed = m_editor.handle_event(context, event);
        write_editor_change();
        return consumed;
    }
    return false;
}

bool DbClientApp::handle_key(Context& context, KeyPress const& key)
{
    if (palette::is_palette_shortcut(key)) {
        open_palette(context);
        return true;
    }
    if (is_shortcut(key.modifiers)) {
        if (key.key == Key::Enter) {
            run_shortcut();
            return true;
        }
        if (key.key == Key::Character && key.character == U'n') {
            open_connection_dialog();
            context.request_layout();
            return true;
        }
    }
    if (shows_query_page() && m_resize_menu.is_open() && m_resize_menu.handle_event(context, key)) {
        apply_divider_requests(context);
        return true;
    }
    if (shows_query_page() && m_divider.is_focused() && m_divider.handle_key(key)) {
        apply_divider_requests(context);
        return true;
    }
    if (key.key == Key::Escape) {
        if (m_pending_confirmation) {
            answer_confirmation(false);
            return true;
        }
        if (m_snippets_open) {
            m_snippets_open = false;
            return true;
        }
        if (is_narrow(rect()) && m_sidebar.wants_open()) {
            close_sidebar();
            context.request_layout();
            return true;
        }
    }
    if (m_session.connections().empty())
        return m_empty_state.handle_event(context, key);
    if (!shows_query_page())
        return false;
    bool const consumed = m_editor.handle_event(context, key);
    write_editor_change();
    return consumed;
}

void DbClientApp::run_shortcut()
{
    if (m_pending_confirmation)
        answer_confirmation(true);
    else
        request_run();
}

void DbClientApp::handle_move(Context& context, PointerMove const& move)
{
    m_pointer = move.position;
    context.request_frame();
    if (m_drag) {
        set_manual_height(true, m_drag->second + (move.position.y - m_drag->first));
        context.request_layout();
        return;
    }
    if (shows_query_page())
        m_editor.handle_event(context, move);
    m_run_hovered = m_hits.run.contains(move.position);
    m_hovered_row = hit(m_hits.connection_rows, move.position);
    m_tree.pointer = move.position;
    pointer_moved(m_session.results_tab() == ResultsTab::Data ? m_data_grid : m_query_grid, move.position);
    if (m_session.connections().empty())
        m_empty_state.handle_event(context, move);
    else if (shows_query_page() && m_resize_menu.is_open())
        m_resize_menu.handle_event(context, move);
}

bool DbClientApp::handle_press(Context& context, PointerPress const& press)
{
    if (shows_query_page() && m_resize_menu.is_open()) {
        // A press outside the menu closes it and still does what it would have done.
        if (!m_resize_menu.menu_rect().contains(press.position)) {
            m_resize_menu.close();
            context.request_layout();
        } else if (m_resize_menu.handle_event(context, press)) {
            apply_divider_requests(context);
            context.request_layout();
            return true;
        }
    }
    if (shows_query_page() && m_divider.rect().contains(press.position)) {
        context.set_focus(m_divider);
        m_editor.set_focused(false);
        if (press.button == PointerButton::Right) {
            open_resize_menu(context);
            return true;
        }
        if (press.button == PointerButton::Left) {
            m_drag = std::pair { press.position.y, m_rects.editor.height() };
            return true;
        }
    }
    if (press.button != PointerButton::Left)
        return false;
    return handle_left_press(context, press);
}

bool DbClientApp::handle_left_press(Context& context, PointerPress const& press)
{
    Point const point = press.position;
    if (!m_hits.sidebar_toggle.is_empty() && m_hits.sidebar_toggle.contains(point)) {
        toggle_sidebar();
        context.request_layout();
        return true;
    }
    if (!m_rects.scrim.is_empty() && m_rects.scrim.contains(point) && !m_rects.sidebar.contains(point)) {
        close_sidebar();
        context.request_layout();
        return true;
    }
    if (m_sidebar.reveal > 0.001 && m_rects.sidebar.contains(point) && handle_sidebar_press(point)) {
        context.request_layout();
        return true;
    }
    if (auto const tab = hit(m_hits.tabs, point)) {
        switch_tab(*tab);
        m_resize_menu.close();
        if (m_divider.is_focused())
            context.clear_focus();
        context.request_layout();
        return true;
    }
    if (m_session.connections().empty())
        return m_empty_state.handle_event(context, press);
    if (handle_toolbar_press(context, point) || handle_export_press(point))
        return true;
    if (m_sidebar.reveal > 0.001 && m_tree.rect.contains(point)) {
        TreeHit const tree_hit = hit_test(m_tree, m_session.catalog(), point);
        apply(m_tree, tree_hit);
        if (auto const* selected = std::get_if<tree_hit::SelectTable>(&tree_hit))
            open_table(selected->table);
        context.request_layout();
        return true;
    }
    ResultsTab const tab = m_session.results_tab();
    if (tab != ResultsTab::Structure) {
        ResultGrid& grid = tab == ResultsTab::Data ? m_data_grid : m_query_grid;
        auto const& result = tab == ResultsTab::Data ? m_session.current_page() : m_session.current_result();
        if (result && grid.rect.contains(point)) {
            if (auto const column = header_hit(grid, point))
                toggle_sort(grid, *column, *result);
            return true;
        }
    }
    if (tab != ResultsTab::Query)
        return false;
    bool const in_editor = m_rects.editor.contains(point);
    m_editor.set_focused(in_editor);
    if (in_editor) {
        context.set_focus(m_editor);
        m_editor.handle_event(context, press);
        write_editor_change();
    } else if (m_divider.is_focused()) {
        context.clear_focus();
    }
    return in_editor;
}

bool DbClientApp::handle_sidebar_press(Point point)
{
    if (m_hits.new_connection.contains(point)) {
        open_connection_dialog();
        return true;
    }
    if (auto const index = hit(m_hits.remove_buttons, point)) {
        remove_connection(*index);
        return true;
    }
    if (auto const index = hit(m_hits.connection_rows, point)) {
        auto const& connection = m_session.connections()[*index];
        if (auto connected = execute_operation(operation::Connect { connection.id.to_text() }); !connected)
            m_session.show_status({ SessionStatus::Kind::Failed, std::move(connected.error()) });
        return true;
    }
    return false;
}

bool DbClientApp::handle_toolbar_press(Context& context, Point point)
{
    bool const query = m_session.results_tab() == ResultsTab::Query;
    if (query && m_pending_confirmation) {
        if (m_hits.confirm_cancel.contains(point) || m_hits.confirm_run.contains(point)) {
            answer_confirmation(m_hits.confirm_run.contains(point));
            return true;
        }
    }
    if (!query)
        return false;
    if (m_hits.run.contains(point)) {
        request_run();
        return true;
    }
    if (m_hits.snippets.contains(point)) {
        m_snippets_open = !m_snippets_open;
        return true;
    }
    if (!m_snippets_open)
        return false;
    m_snippets_open = false;
    Point const menu_origin { m_hits.snippets.left, m_hits.snippets.bottom + 2 };
    Rect const menu = Rect::from_size(menu_origin, { SNIPPET_MENU_WIDTH, SNIPPET_MENU_HEIGHT });
    if (!menu.contains(point))
        return false;
    auto const index = std::size_t((point.y - menu.top) / SNIPPET_ITEM_HEIGHT);
    replace_sql(SNIPPETS[std::min(index, SNIPPETS.size() - 1)].sql);
    context.request_layout();
    return true;
}

bool DbClientApp::handle_export_press(Point point)
{
    if (!shows_query_page() || !m_hits.export_csv.contains(point))
        return false;
    // A disabled button takes the press and does nothing.
    m_export_pressed = can_export_shown_result();
    return true;
}

void DbClientApp::handle_export_release(Point point)
{
    if (std::exchange(m_export_pressed, false) && m_hits.export_csv.contains(point))
        export_shown_result();
}

void DbClientApp::open_table(TableRef const& table)
{
    m_session.select_table(table.schema, table.table);
    select(m_tree, table);
    if (is_narrow(rect()))
        close_sidebar();
}

bool DbClientApp::handle_wheel(Context& context, Wheel const& wheel)
{
    std::ptrdiff_t const rows = rows::wheel_rows(wheel.delta_y);
    if (m_sidebar.reveal > 0.001 && m_tree.rect.contains(wheel.position)) {
        scroll_by(m_tree, rows);
        return true;
    }
    if (shows_query_page() && m_rects.editor.contains(wheel.position))
        return m_editor.handle_event(context, wheel);
    ResultsTab const tab = m_session.results_tab();
    ResultGrid& grid = tab == ResultsTab::Data ? m_data_grid : m_query_grid;
    auto const& result = tab == ResultsTab::Data ? m_session.current_page() : m_session.current_result();
    if (tab == ResultsTab::Structure || !result || !grid.rect.contains(wheel.position))
        return false;
    scroll_rows(grid, rows, result->rows.size());
    scroll_horizontally(grid, -wheel.delta_x * 40);
    return true;
}

} // namespace db_client::app
