/*
 * Routes host input events to the app's panes and reports whether each was consumed. Keys pass
 * through the palette shortcut, command shortcuts, region switching and the focused divider before
 * reaching the region that holds the keyboard. Pointer presses are tested against the rectangles
 * in m_hits and m_rects in a fixed order, so an earlier target hides a later one. Moves either
 * drive one active drag (sidebar width, row track or divider height) or update hover state, and a
 * release ends all three drags. m_region remembers the keyboard region, but keyboard_region falls
 * back when that region is not shown.
 */
#include <algorithm>
#include <chrono>

#include "db_client_app.hpp"
#include "grid_selection.hpp"
#include "value_panel.hpp"
#include "vesk_ui/row_scroll.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

// Returns the key of the first region whose rectangle contains the point, so where rectangles
// overlap the earlier entry wins; an empty list or a miss gives nullopt.
template<typename Key>
std::optional<Key> hit(std::vector<std::pair<Key, Rect>> const& regions, Point point)
{
    for (auto const& [key, area] : regions) {
        if (area.contains(point))
            return key;
    }
    return std::nullopt;
}

// Control or Super marks a key as a shortcut, which the connection list leaves to other handlers.
bool is_shortcut(Modifiers modifiers) { return modifiers.control || modifiers.super; }

/// Typing into the schema tree starts a new name after this pause.
constexpr auto TYPE_AHEAD_PAUSE = std::chrono::seconds(1);

} // namespace

bool DbClientApp::handle_event(Context& context, Event const& event)
{
    // Menus, the card, the dialog and the palette are layers: while one is open the host hands
    // it every event, and none arrives here.
    if (auto const* key = std::get_if<KeyPress>(&event))
        return handle_key(context, *key);
    if (auto const* move = std::get_if<PointerMove>(&event)) {
        // Buttons hear each move before handle_move runs, so their hover state follows the pointer
        // even while a drag returns early there; a move always counts as consumed.
        for (CommandButton* button : shown_buttons())
            button->handle_event(context, event);
        handle_move(context, *move);
        return true;
    }
    if (auto const* press = std::get_if<PointerPress>(&event))
        return handle_press(context, *press);
    // Every release ends all three drags at once: the divider drag, which may hand focus back to
    // the editor, the row-track drag and the sidebar resize.
    if (std::holds_alternative<PointerRelease>(event)) {
        end_divider_drag(context);
        m_row_track_drag = false;
        m_sidebar_drag.reset();
        // Every button hears every release: one pressed and released away takes it back.
        for (CommandButton* button : shown_buttons())
            button->handle_event(context, event);
        // The editor ends its selection drag wherever the button comes up.
        return shows_query_page() && m_editor.handle_event(context, event);
    }
    if (auto const* wheel = std::get_if<Wheel>(&event))
        return handle_wheel(context, *wheel);
    // Text input reaches the editor only on the query page, and write_editor_change follows the
    // editor's handling so any change it made goes on.
    if (std::holds_alternative<TextCommit>(event) || std::holds_alternative<Preedit>(event)) {
        if (!shows_query_page())
            return false;
        bool const consumed = m_editor.handle_event(context, event);
        write_editor_change();
        return consumed;
    }
    return false;
}

// The stages run in order and the first that takes the key ends the search: palette shortcut,
// command shortcuts, region switching, the focused divider, then the current region's own handler.
bool DbClientApp::handle_key(Context& context, KeyPress const& key)
{
    if (palette::is_palette_shortcut(key)) {
        open_palette(context);
        return true;
    }
    if (m_commands.run_shortcut(context, key))
        return true;
    if (handle_region_switch(context, key))
        return true;
    // The host's focus decides: the divider's own flag may lag until the next frame.
    if (shows_query_page() && context.is_focused(m_divider) && m_divider.handle_key(key)) {
        apply_divider_requests(context);
        return true;
    }
    Region const region = keyboard_region();
    if (region == Region::Connections && handle_connections_key(key))
        return true;
    if (region == Region::Tree && handle_tree_key(context, key))
        return true;
    // Escape closes the sidebar only in a narrow layout while it wants to be open; otherwise it
    // falls through to the later handlers.
    if (key.key == Key::Escape) {
        if (is_narrow(rect()) && m_sidebar.wants_open()) {
            close_sidebar();
            context.request_layout();
            return true;
        }
    }
    // With no saved connections the empty state gets every remaining key, and the grid and editor
    // never see it.
    if (m_session.connections().empty())
        return m_empty_state.handle_event(context, key);
    if (region == Region::Results && handle_grid_key(context, key))
        return true;
    if (!shows_query_page() || region != Region::Editor)
        return false;
    bool const consumed = m_editor.handle_event(context, key);
    write_editor_change();
    return consumed;
}

// Picks the grid and result of the current tab; the Structure tab, or a tab with no result, leaves
// the key unhandled.
bool DbClientApp::handle_grid_key(Context& context, KeyPress const& key)
{
    ResultsTab const tab = m_session.results_tab();
    ResultGrid& grid = tab == ResultsTab::Data ? m_data_grid : m_query_grid;
    auto const& result = tab == ResultsTab::Data ? m_session.current_page() : m_session.current_result();
    if (tab == ResultsTab::Structure || !result)
        return false;
    // Control+Home and Control+End scroll to the first or last rows even with no cell selected.
    if (!grid.selection) {
        if (!scroll_to_row_edge(grid, key))
            return false;
        context.request_frame();
        return true;
    }
    // A copy outcome puts the selection text on the clipboard, with the header row only for
    // CopyWithHeader; toggling the panel changes the layout, so it also requests one.
    GridKeyOutcome const outcome = grid_key(grid, key, *result);
    if (outcome == GridKeyOutcome::Ignored)
        return false;
    if (outcome == GridKeyOutcome::Copy || outcome == GridKeyOutcome::CopyWithHeader)
        context.set_clipboard_text(selection_text(grid, *result, outcome == GridKeyOutcome::CopyWithHeader));
    if (outcome == GridKeyOutcome::TogglePanel)
        context.request_layout();
    context.request_frame();
    return true;
}

std::vector<Region> DbClientApp::regions_shown() const
{
    // A sidebar still partly revealed (reveal above 0.001) counts as shown, but only while at
    // least one connection exists.
    bool const sidebar = m_sidebar.reveal > 0.001 && !m_session.connections().empty();
    return shown_regions(sidebar, shows_query_page());
}

// Falls back without changing m_region: if m_region is Tree but the sidebar is hidden, the
// keyboard goes to Editor on the query page and to Results otherwise.
Region DbClientApp::keyboard_region() const
{
    auto const shown = regions_shown();
    if (std::ranges::find(shown, m_region) != shown.end())
        return m_region;
    return shows_query_page() ? Region::Editor : Region::Results;
}

// Only the editor takes the host's focus; any other region clears it. Clearing the type-ahead
// keeps a name begun in the tree from continuing after a switch.
void DbClientApp::focus_region(Context& context, Region region)
{
    m_region = region;
    bool const editor = region == Region::Editor && shows_query_page();
    m_editor.set_focused(editor);
    if (editor)
        context.set_focus(m_editor);
    else
        context.clear_focus();
    m_tree.type_ahead.clear();
    context.request_frame();
}

bool DbClientApp::handle_region_switch(Context& context, KeyPress const& key)
{
    // F6 switches with any modifiers, Tab or Backtab only with Control; Shift or Backtab walks the
    // shown regions backwards.
    bool const tab = (key.key == Key::Tab || key.key == Key::Backtab) && key.modifiers.control;
    if (key.key != Key::F6 && !tab)
        return false;
    bool const backwards = key.modifiers.shift || key.key == Key::Backtab;
    auto const shown = regions_shown();
    focus_region(context, next_region(shown, keyboard_region(), backwards));
    return true;
}

bool DbClientApp::handle_connections_key(KeyPress const& key)
{
    std::size_t const count = m_session.connections().size();
    if (count == 0 || is_shortcut(key.modifiers))
        return false;
    // The cursor is clamped first, since the list may have shrunk since the last key: a cursor of
    // 5 with 3 connections becomes 2.
    m_connection_cursor = std::min(m_connection_cursor, count - 1);
    switch (key.key) {
    case Key::Up:
        m_connection_cursor = m_connection_cursor == 0 ? 0 : m_connection_cursor - 1;
        return true;
    case Key::Down:
        m_connection_cursor = std::min(m_connection_cursor + 1, count - 1);
        return true;
    case Key::Home:
        m_connection_cursor = 0;
        return true;
    case Key::End:
        m_connection_cursor = count - 1;
        return true;
    // Enter or Space connects to the connection under the cursor; a failure becomes a status
    // message and the key still counts as handled.
    case Key::Enter:
    case Key::Space: {
        auto const& connection = m_session.connections()[m_connection_cursor];
        if (auto connected = execute_operation(operation::Connect { connection.id.to_text() }); !connected)
            m_session.show_status({ SessionStatus::Kind::Failed, std::move(connected.error()) });
        return true;
    }
    default:
        return false;
    }
}

bool DbClientApp::handle_tree_key(Context& context, KeyPress const& key)
{
    // More than a second since the last typed character clears the type-ahead, so the next
    // character starts a new name.
    if (context.now() - m_typed_at > TYPE_AHEAD_PAUSE)
        m_tree.type_ahead.clear();
    auto const tree_hit = press_key(m_tree, m_session.catalog(), key);
    if (!tree_hit)
        return false;
    // The time is stamped only for characters the tree actually took.
    if (key.key == Key::Character)
        m_typed_at = context.now();
    apply(m_tree, *tree_hit);
    // Enter on a table opens its rows, as a keyboard has no Data tab to click next.
    if (auto const* selected = std::get_if<tree_hit::SelectTable>(&*tree_hit)) {
        open_table(selected->table);
        switch_tab(ResultsTab::Data);
    }
    context.request_layout();
    return true;
}

// Stores the pointer and requests a frame before anything else. An active drag takes the move
// exclusively, in the order sidebar, row track, divider, and hover updates are skipped while it
// lasts.
void DbClientApp::handle_move(Context& context, PointerMove const& move)
{
    m_pointer = move.position;
    context.request_frame();
    if (m_sidebar_drag) {
        // New width is the start width plus the horizontal distance moved, bounded against the
        // window width: a drag begun at x 240 on a 240 wide sidebar and moved to x 300 asks for
        // 300.
        m_sidebar_width
            = sidebar_width_within(m_sidebar_drag->start_width + (move.position.x - m_sidebar_drag->start_x), rect().width());
        lay_out();
        context.request_layout();
        return;
    }
    if (m_row_track_drag) {
        scroll_to_track_point(m_data_grid, move.position);
        return;
    }
    if (m_drag) {
        // moved latches true once the pointer leaves the start y, and end_divider_drag reads it to
        // decide whether focus returns to the editor.
        m_drag->moved = m_drag->moved || move.position.y != m_drag->start_y;
        // Editor height is the start height plus the vertical distance: a drag begun at y 400 with
        // height 200, moved to y 380, sets 180.
        set_manual_height(true, m_drag->start_height + (move.position.y - m_drag->start_y));
        context.request_layout();
        return;
    }
    if (shows_query_page())
        m_editor.handle_event(context, move);
    m_hovered_row = hit(m_hits.connection_rows, move.position);
    m_tree.pointer = move.position;
    pointer_moved(m_session.results_tab() == ResultsTab::Data ? m_data_grid : m_query_grid, move.position);
    if (m_session.connections().empty())
        m_empty_state.handle_event(context, move);
}

bool DbClientApp::handle_press(Context& context, PointerPress const& press)
{
    // The sidebar edge is tested before everything else, so a left press there starts a resize
    // even where the edge overlaps other targets.
    if (press.button == PointerButton::Left && sidebar_edge().contains(press.position)) {
        m_sidebar_drag = SidebarDrag { press.position.x, m_rects.sidebar.width() };
        return true;
    }
    // Any button on the divider gives it focus; right opens the resize menu, left starts a height
    // drag, and other buttons fall through and are refused below.
    if (shows_query_page() && m_divider.rect().contains(press.position)) {
        context.set_focus(m_divider);
        m_editor.set_focused(false);
        if (press.button == PointerButton::Right) {
            open_resize_menu(context);
            return true;
        }
        if (press.button == PointerButton::Left) {
            m_drag = DividerDrag { press.position.y, m_rects.editor.height() };
            return true;
        }
    }
    if (press.button != PointerButton::Left)
        return false;
    return handle_left_press(context, press);
}

bool DbClientApp::press_error(Context& context, Point point)
{
    auto const flagged = m_editor.flagged();
    // A press on the error message or the flagged lines moves the caret to the start of the
    // flagged range and gives the editor the keyboard.
    if (!flagged || !shows_query_page() || !(m_hits.error.contains(point) || m_hits.error_lines.contains(point)))
        return false;
    m_editor.set_selection(editing::Selection::caret(flagged->first));
    focus_region(context, Region::Editor);
    context.request_layout();
    return true;
}

// Targets are tried in a fixed order: sidebar toggle, scrim, sidebar, tabs, empty state, error,
// buttons, tree, grid and panel, then the editor.
bool DbClientApp::handle_left_press(Context& context, PointerPress const& press)
{
    Point const point = press.position;
    if (!m_hits.sidebar_toggle.is_empty() && m_hits.sidebar_toggle.contains(point)) {
        toggle_sidebar();
        context.request_layout();
        return true;
    }
    // The scrim closes the sidebar only for presses outside the sidebar itself.
    if (!m_rects.scrim.is_empty() && m_rects.scrim.contains(point) && !m_rects.sidebar.contains(point)) {
        close_sidebar();
        context.request_layout();
        return true;
    }
    // A row press also moves the keyboard cursor to that row and focuses Connections;
    // new-connection and remove presses leave focus where it was.
    if (m_sidebar.reveal > 0.001 && m_rects.sidebar.contains(point) && handle_sidebar_press(point)) {
        if (auto const row = hit(m_hits.connection_rows, point)) {
            m_connection_cursor = *row;
            focus_region(context, Region::Connections);
        }
        context.request_layout();
        return true;
    }
    if (auto const tab = hit(m_hits.tabs, point)) {
        // Before the divider leaves the tree with its page, so that it hears it lost the focus.
        if (context.is_focused(m_divider))
            context.clear_focus();
        switch_tab(*tab);
        context.request_layout();
        return true;
    }
    // With no connections, any press past the tabs goes to the empty state alone.
    if (m_session.connections().empty())
        return m_empty_state.handle_event(context, press);
    if (press_error(context, point))
        return true;
    // The first button under the pointer gets the press and its answer is returned even when
    // false, so nothing below is tried.
    for (CommandButton* button : shown_buttons()) {
        if (button->rect().contains(point))
            return button->handle_event(context, press);
    }
    // A tree press focuses the tree and opens a selected table, but unlike Enter it does not
    // switch to the Data tab; a Refresh hit reloads the catalog.
    if (m_sidebar.reveal > 0.001 && m_tree.rect.contains(point)) {
        TreeHit const tree_hit = hit_test(m_tree, m_session.catalog(), point);
        focus_region(context, Region::Tree);
        apply(m_tree, tree_hit);
        if (auto const* selected = std::get_if<tree_hit::SelectTable>(&tree_hit))
            open_table(selected->table);
        if (std::holds_alternative<tree_hit::Refresh>(tree_hit))
            m_session.refresh_catalog();
        context.request_layout();
        return true;
    }
    ResultsTab const tab = m_session.results_tab();
    if (tab != ResultsTab::Structure) {
        ResultGrid& grid = tab == ResultsTab::Data ? m_data_grid : m_query_grid;
        auto const& result = tab == ResultsTab::Data ? m_session.current_page() : m_session.current_result();
        if (result && grid.rect.contains(point)) {
            focus_region(context, Region::Results);
            // On the Data tab a press on the row track scrolls there and starts a track drag that
            // handle_move continues; the session is asked to sort only on the Data tab.
            if (tab == ResultsTab::Data && scroll_to_track_point(grid, point)) {
                m_row_track_drag = true;
            } else if (auto const column = header_hit(grid, point)) {
                toggle_sort(grid, *column, *result);
                if (tab == ResultsTab::Data)
                    m_session.sort_data_by(*column);
            } else if (auto const cell = cell_hit(grid, point)) {
                select_cell(grid, *cell, press.modifiers.shift);
                // A double click reads the whole value.
                if (press.click_count == 2 && !grid.panel_open) {
                    toggle_panel(grid);
                    context.request_layout();
                }
            }
            // Every press inside the grid is consumed, even one that misses the track, headers and
            // cells.
            return true;
        }
        if (result && grid.panel_open && grid.panel_rect.contains(point)) {
            focus_region(context, Region::Results);
            return true;
        }
    }
    // Only the Query tab has an editor, so other tabs stop here; a press outside the editor takes
    // the focus from the divider and is not consumed.
    if (tab != ResultsTab::Query)
        return false;
    bool const in_editor = m_rects.editor.contains(point);
    if (in_editor) {
        focus_region(context, Region::Editor);
        m_editor.handle_event(context, press);
        write_editor_change();
    } else if (context.is_focused(m_divider)) {
        context.clear_focus();
    }
    return in_editor;
}

bool DbClientApp::handle_sidebar_press(Point point)
{
    // Remove buttons are tested before rows, so a remove button lying over a row removes rather
    // than connects.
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

void DbClientApp::end_divider_drag(Context& context)
{
    // A drag leaves the keyboard with the editor: the divider keeps it only after a click.
    if (auto const drag = std::exchange(m_drag, std::nullopt); drag && drag->moved && shows_query_page())
        focus_region(context, Region::Editor);
}

void DbClientApp::open_table(TableRef const& table)
{
    m_session.select_table(table.schema, table.table);
    select(m_tree, table);
    // In a narrow layout the sidebar closes after a table is picked.
    if (is_narrow(rect()))
        close_sidebar();
}

bool DbClientApp::handle_wheel(Context& context, Wheel const& wheel)
{
    // The vertical delta becomes whole rows; the tree, editor, value panel and grid are tried in
    // that order.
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
    if (tab == ResultsTab::Structure || !result)
        return false;
    if (grid.panel_open && grid.panel_rect.contains(wheel.position)) {
        scroll_panel(grid, rows);
        return true;
    }
    if (!grid.rect.contains(wheel.position))
        return false;
    scroll_rows(grid, rows, display_row_count(grid));
    // Horizontal wheel movement is negated and scaled by 40: a delta_x of 1 scrolls by -40.
    scroll_horizontally(grid, -wheel.delta_x * 40);
    return true;
}

} // namespace db_client::app
