/*
 * Turns pointer and keyboard input into cell selections and turns a selection into clipboard text.
 * A selection is an anchor and a focus cell in display-row coordinates. The rectangle it covers is
 * always the min and max of the two, so either corner may lead. grid_key handles keys: copy is
 * only reported, while moves go through select_cell and then scroll_to_focus, which adjusts
 * first_row and horizontal_scroll. selection_text walks the rectangle through displayed_row, so
 * what it copies follows the current sort order or paged window.
 */
#include "grid_selection.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace db_client {

namespace {

// An inclusive range, first through last.
struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
};

Span rows_of(GridSelection const& selection)
{
    return { std::min(selection.anchor.row, selection.focus.row), std::max(selection.anchor.row, selection.focus.row) };
}

Span columns_of(GridSelection const& selection)
{
    return { std::min(selection.anchor.column, selection.focus.column),
        std::max(selection.anchor.column, selection.focus.column) };
}

/// The value as the clipboard gets it: exact, NULL empty.
std::string copied_value(CellValue const& cell)
{
    // NULL copies as an empty field and strings copy verbatim. Every other value goes through
    // cell_display_text.
    if (std::holds_alternative<NullCell>(cell))
        return {};
    if (auto const* text = std::get_if<std::string>(&cell))
        return *text;
    return cell_display_text(cell);
}

void append_field(std::string& out, std::string_view field)
{
    // Fields without a tab, CR, LF or double quote are written as they are. Others are wrapped in
    // quotes with each quote doubled, so a"b becomes "a""b".
    if (field.find_first_of("\t\n\r\"") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// The step is computed signed, so stepping up from row 0 reaches −1 and clamps to 0 instead of
// wrapping. Example: at 3, delta −20, count 10 → 0. A count of 0 gives 0.
std::size_t clamped_step(std::size_t at, std::ptrdiff_t delta, std::size_t count)
{
    if (count == 0)
        return 0;
    auto const moved = std::ptrdiff_t(at) + delta;
    return std::size_t(std::clamp<std::ptrdiff_t>(moved, 0, std::ptrdiff_t(count) - 1));
}

} // namespace

std::optional<CellPosition> cell_hit(ResultGrid const& grid, vesk_ui::Point point)
{
    vesk_ui::Rect const& rect = grid.rect;
    double const below_header = point.y - rect.top - grid.header_height;
    // Points above the header or outside the grid rect hit nothing. The row_height test also
    // rejects zero and NaN before dividing by it.
    if (below_header < 0 || point.x < rect.left || point.x > rect.right || point.y > rect.bottom || !(grid.row_height > 0))
        return std::nullopt;
    // Example: 60 below the header with row_height 26 gives row 2, counted from first_row.
    double const row = std::floor(below_header / grid.row_height);
    std::size_t const display = grid.first_row + std::size_t(row);
    if (display >= display_row_count(grid))
        return std::nullopt;
    for (ColumnSpan const& span : visible_columns(grid)) {
        // Only visible columns are tested. A span's left edge is inclusive and its right edge
        // exclusive, so a shared border belongs to the right-hand column.
        if (point.x >= span.left && point.x < span.left + span.width)
            return CellPosition { display, span.column };
    }
    return std::nullopt;
}

void select_cell(ResultGrid& grid, CellPosition cell, bool extend)
{
    // The panel follows the focus cell and shows a new value from its top.
    if (!grid.selection || grid.selection->focus != cell)
        grid.panel_scroll = 0;
    // Extending keeps the anchor. Without an existing selection, extend starts a fresh one-cell
    // selection.
    if (extend && grid.selection)
        grid.selection->focus = cell;
    else
        grid.selection = GridSelection { cell, cell };
}

void select_all(ResultGrid& grid, QueryResult const& result)
{
    if (display_row_count(grid) == 0 || result.columns.empty())
        return;
    // The anchor is the top-left cell and the focus the bottom-right one. An empty result leaves
    // the selection unchanged.
    grid.selection = GridSelection { { 0, 0 }, { display_row_count(grid) - 1, result.columns.size() - 1 } };
}

void scroll_to_focus(ResultGrid& grid, QueryResult const&)
{
    if (!grid.selection)
        return;
    CellPosition const focus = grid.selection->focus;
    // page is at least 1, so a grid too short for any row still scrolls to the focus.
    std::size_t const page = std::max<std::size_t>(visible_rows(grid), 1);
    if (focus.row < grid.first_row)
        grid.first_row = focus.row;
    else if (focus.row >= grid.first_row + page)
        grid.first_row = focus.row + 1 - page;
    // A zero step only clamps first_row to the valid range.
    scroll_rows(grid, 0, display_row_count(grid));
    double left = 0;
    // left is the focus column's offset from the first column; widths that are missing count as 0.
    for (std::size_t column = 0; column < focus.column && column < grid.widths.size(); ++column)
        left += grid.widths[column];
    double const width = focus.column < grid.widths.size() ? grid.widths[focus.column] : 0;
    double const visible = grid.rect.width();
    if (left < grid.horizontal_scroll)
        scroll_horizontally(grid, left - grid.horizontal_scroll);
    else if (left + width > grid.horizontal_scroll + visible)
        scroll_horizontally(grid, std::min(left, left + width - visible) - grid.horizontal_scroll);
}

bool scroll_to_row_edge(ResultGrid& grid, vesk_ui::KeyPress const& key)
{
    using vesk_ui::Key;
    // Super counts as Control.
    bool const control = key.modifiers.control || key.modifiers.super;
    if (!control || (key.key != Key::Home && key.key != Key::End))
        return false;
    std::size_t const rows = display_row_count(grid);
    std::size_t const visible = visible_rows(grid);
    // Home goes to row 0. End shows the last full page, or row 0 when every row fits.
    grid.first_row = key.key == Key::Home || rows <= visible ? 0 : rows - visible;
    return true;
}

GridKeyOutcome grid_key(ResultGrid& grid, vesk_ui::KeyPress const& key, QueryResult const& result)
{
    using vesk_ui::Key;
    bool const control = key.modifiers.control || key.modifiers.super;
    // Control+A and the copy keys are checked before the selection test, so they work even without
    // a selection.
    if (control && key.key == Key::Character && key.character == U'a') {
        select_all(grid, result);
        return GridKeyOutcome::Moved;
    }
    if (control && key.key == Key::Character && key.character == U'c')
        return key.modifiers.shift ? GridKeyOutcome::CopyWithHeader : GridKeyOutcome::Copy;
    // Space toggles the panel only while a cell is selected.
    if (key.key == Key::Space && !control && grid.selection) {
        toggle_panel(grid);
        return GridKeyOutcome::TogglePanel;
    }
    // Movement needs a selection and a non-empty grid, since clamped_step and End both count from
    // rows or columns.
    if (!grid.selection || display_row_count(grid) == 0 || result.columns.empty())
        return GridKeyOutcome::Ignored;
    CellPosition focus = grid.selection->focus;
    auto const page = std::ptrdiff_t(std::max<std::size_t>(visible_rows(grid), 1));
    std::size_t const rows = display_row_count(grid);
    std::size_t const columns = result.columns.size();
    switch (key.key) {
    case Key::Up:
        focus.row = clamped_step(focus.row, -1, rows);
        break;
    case Key::Down:
        focus.row = clamped_step(focus.row, 1, rows);
        break;
    case Key::Left:
        focus.column = clamped_step(focus.column, -1, columns);
        break;
    case Key::Right:
        focus.column = clamped_step(focus.column, 1, columns);
        break;
    case Key::PageUp:
        focus.row = clamped_step(focus.row, -page, rows);
        break;
    case Key::PageDown:
        focus.row = clamped_step(focus.row, page, rows);
        break;
    case Key::Home:
        // Home goes to the row's first cell; with Control to the first row.
        (control ? focus.row : focus.column) = 0;
        break;
    case Key::End:
        (control ? focus.row : focus.column) = control ? rows - 1 : columns - 1;
        break;
    default:
        // Other keys are Ignored, so the caller may handle them itself.
        return GridKeyOutcome::Ignored;
    }
    // Shift turns the move into an extension from the unchanged anchor.
    select_cell(grid, focus, key.modifiers.shift);
    scroll_to_focus(grid, result);
    return GridKeyOutcome::Moved;
}

std::string selection_text(ResultGrid const& grid, QueryResult const& result, bool with_header)
{
    if (!grid.selection)
        return {};
    Span const rows = rows_of(*grid.selection);
    Span const columns = columns_of(*grid.selection);
    std::string out;
    // Lines are separated by LF with none after the last, so one cell copies as its bare value.
    bool first_line = true;
    // Each call writes one line: a LF before every line but the first, then one field per column,
    // tab-separated.
    auto const line = [&](auto&& field_of) {
        if (!first_line)
            out.push_back('\n');
        first_line = false;
        for (std::size_t column = columns.first; column <= columns.last; ++column) {
            if (column > columns.first)
                out.push_back('\t');
            append_field(out, field_of(column));
        }
    };
    if (with_header)
        line([&](std::size_t column) -> std::string_view {
            // Columns past the result's names get empty header fields.
            return column < result.columns.size() ? std::string_view(result.columns[column]) : std::string_view();
        });
    // Rows past the display count are cut off. Rows not loaded are skipped entirely rather than
    // written as empty lines.
    for (std::size_t display = rows.first; display <= rows.last && display < display_row_count(grid); ++display) {
        Row const* shown = displayed_row(grid, result, display);
        if (!shown)
            continue;
        Row const& row = *shown;
        // A row shorter than the rectangle gives empty fields for its missing cells.
        line([&](std::size_t column) { return column < row.size() ? copied_value(row[column]) : std::string(); });
    }
    return out;
}

} // namespace db_client
