/*
 * Holds the ResultGrid's layout, scroll, sort and paging state and the geometry queries the rest
 * of the grid code relies on. An unpaged grid maps display rows to result rows through order. A
 * paged grid holds only rows from paged->first on and reports paged->total as its row count, and
 * displayed_row hides that difference from painting and selection. place sets rect and splits off
 * the panel, and update_heights sets the heights that visible_rows and the hit tests divide by, so
 * both need to run before those are used.
 */
#include "result_grid.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "grid_sort.hpp"
#include "grid_text.hpp"
#include "vesk_ui/row_scroll.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {

void place(ResultGrid& grid, vesk_ui::Rect area)
{
    grid.rect = area;
    grid.panel_rect = {};
    if (!grid.panel_open)
        return;
    // The panel takes a third of the area, clamped to 260–480, but never more than half. Example:
    // 900 → 300; 400 → 260, then capped at 200.
    double const width = std::min(std::clamp(area.width() / 3, 260.0, 480.0), area.width() / 2);
    grid.rect.right = area.right - width;
    grid.panel_rect = { grid.rect.right, area.top, area.right, area.bottom };
}

void toggle_panel(ResultGrid& grid)
{
    grid.panel_open = !grid.panel_open;
    // Reopening the panel shows its value from the top.
    grid.panel_scroll = 0;
}

void update_heights(ResultGrid& grid, vesk_ui::TextRenderer const& text)
{
    double const line = text.measure("Ag", GRID_TEXT_SIZE).height;
    // Header and rows are the measured line height plus padding, with floors of 30 and 26.
    grid.header_height = std::max(line + 12, 30.0);
    grid.row_height = std::max(line + 8, 26.0);
}

void set_result(ResultGrid& grid, QueryResult const& result, vesk_ui::TextRenderer const& text)
{
    grid.widths = column_widths(result, text);
    grid.first_row = 0;
    grid.horizontal_scroll = 0;
    // A new result comes in the server's order: an earlier sort would override its ORDER BY.
    grid.sort.reset();
    grid.ascending = true;
    grid.selection.reset();
    grid.panel_scroll = 0;
    grid.order = display_order(result, grid.sort, grid.ascending);
    // Clearing paged returns the grid to unpaged mode.
    grid.paged.reset();
}

void set_paged_rows(ResultGrid& grid, QueryResult const& result, PagedRows paged, vesk_ui::TextRenderer const& text)
{
    // Widths are measured again when the column count changes or when the first page with rows
    // arrives, and are kept across later pages so columns do not jump.
    if (grid.widths.size() != result.columns.size() || (!grid.paged && !result.rows.empty()))
        grid.widths = column_widths(result, text);
    // A paged grid maps display rows directly, so the sorted order is dropped.
    grid.order.clear();
    grid.paged = paged;
    // Keeps first_row on a real row. Example: total 50 and first_row 80 give 49; total 0 gives 0.
    grid.first_row = std::min(grid.first_row, paged.total > 0 ? paged.total - 1 : 0);
}

std::size_t display_row_count(ResultGrid const& grid)
{
    return grid.paged ? grid.paged->total : grid.order.size();
}

Row const* displayed_row(ResultGrid const& grid, QueryResult const& result, std::size_t display)
{
    if (grid.paged) {
        // Only rows inside the loaded window resolve. Example: first 200 with 100 rows loaded
        // serves display rows 200–299.
        if (display < grid.paged->first || display - grid.paged->first >= result.rows.size() || display >= grid.paged->total)
            return nullptr;
        return &result.rows[display - grid.paged->first];
    }
    // Indices past order, or past the rows, give null instead of reading out of range.
    if (display >= grid.order.size() || grid.order[display] >= result.rows.size())
        return nullptr;
    return &result.rows[grid.order[display]];
}

std::optional<vesk_ui::Rect> row_scrollbar_track(ResultGrid const& grid)
{
    if (!grid.paged || display_row_count(grid) <= visible_rows(grid))
        return std::nullopt;
    vesk_ui::Rect const& rect = grid.rect;
    // The track sits on the grid's right edge, ROW_SCROLLBAR_WIDTH wide, from the header bottom to
    // 6 above the grid bottom.
    return vesk_ui::Rect { rect.right - ROW_SCROLLBAR_WIDTH, rect.top + grid.header_height, rect.right - 1, rect.bottom - 6 };
}

bool scroll_to_track_point(ResultGrid& grid, vesk_ui::Point point)
{
    auto const track = row_scrollbar_track(grid);
    // The hit zone reaches 4 beyond the track on the left, top and bottom, and 1 on the right.
    if (!track || point.x < track->left - 4 || point.x > track->right + 1 || point.y < track->top - 4
        || point.y > track->bottom + 4 || !(track->height() > 0))
        return false;
    double const fraction = std::clamp((point.y - track->top) / track->height(), 0.0, 1.0);
    std::size_t const rows = display_row_count(grid);
    std::size_t const visible = visible_rows(grid);
    auto const last_first = static_cast<double>(rows > visible ? rows - visible : 0);
    // Maps the point's fraction down the track onto the last first row. Example: 1000 rows, 20
    // visible, a click at 25% → round(0.25 × 980) = 245.
    grid.first_row = static_cast<std::size_t>(std::llround(fraction * last_first));
    return true;
}

void pointer_moved(ResultGrid& grid, vesk_ui::Point point)
{
    vesk_ui::Rect const& rect = grid.rect;
    // Hover is cleared first, so every early return leaves nothing hovered.
    grid.hover.reset();
    double const below_header = point.y - rect.top - grid.header_height;
    if (below_header < 0 || point.x < rect.left || point.x > rect.right || !(grid.row_height > 0))
        return;
    double const row = std::floor(below_header / grid.row_height);
    // Points below the last row slot hover nothing.
    if (row >= double(visible_rows(grid)))
        return;
    std::size_t const display = grid.first_row + std::size_t(row);
    if (display < display_row_count(grid))
        grid.hover = display;
}

std::optional<std::size_t> header_hit(ResultGrid const& grid, vesk_ui::Point point)
{
    vesk_ui::Rect const& rect = grid.rect;
    // The header's top edge is inclusive and its bottom edge exclusive, so the header's bottom
    // line belongs to the first row.
    if (point.y < rect.top || point.y >= rect.top + grid.header_height || point.x < rect.left || point.x > rect.right)
        return std::nullopt;
    for (ColumnSpan const& span : visible_columns(grid)) {
        if (point.x >= span.left && point.x < span.left + span.width)
            return span.column;
    }
    return std::nullopt;
}

void toggle_sort(ResultGrid& grid, std::size_t column, QueryResult const& result)
{
    // Clicking the sorted column flips its direction; any other column starts ascending.
    if (grid.sort == column) {
        grid.ascending = !grid.ascending;
    } else {
        grid.sort = column;
        grid.ascending = true;
    }
    // A paged table is sorted by the server and read again from its top.
    if (grid.paged) {
        grid.first_row = 0;
        // Rows will be read again in the new order, so the old selection no longer refers to the
        // same cells.
        grid.selection.reset();
        return;
    }
    grid.order = display_order(result, grid.sort, grid.ascending);
}

void scroll_rows(ResultGrid& grid, std::ptrdiff_t delta, std::size_t total_rows)
{
    grid.first_row = vesk_ui::rows::scrolled(grid.first_row, delta, total_rows, visible_rows(grid));
}

void scroll_horizontally(ResultGrid& grid, double delta)
{
    // A NaN delta would pass straight through std::clamp and leave horizontal_scroll NaN.
    if (std::isnan(delta))
        return;
    // The range is never negative, so columns narrower than the grid pin the scroll at 0.
    double const range = std::max(total_width(grid) - grid.rect.width(), 0.0);
    grid.horizontal_scroll = std::clamp(grid.horizontal_scroll + delta, 0.0, range);
}

std::size_t visible_rows(ResultGrid const& grid)
{
    return vesk_ui::rows::visible_rows(grid.rect.height(), grid.header_height, grid.row_height);
}

double total_width(ResultGrid const& grid) { return std::accumulate(grid.widths.begin(), grid.widths.end(), 0.0); }

std::vector<ColumnSpan> visible_columns(ResultGrid const& grid)
{
    std::vector<ColumnSpan> spans;
    // left starts scrolled off to the left. Partly visible columns on either side are kept.
    // Example: scroll 150 with widths 100 and 200 skips column 0 (−150 to −50) and keeps column 1
    // from −50.
    double left = grid.rect.left - grid.horizontal_scroll;
    for (std::size_t column = 0; column < grid.widths.size(); ++column) {
        double const width = grid.widths[column];
        if (left > grid.rect.right)
            break;
        if (left + width > grid.rect.left)
            spans.push_back({ column, left, width });
        left += width;
    }
    return spans;
}

vesk_ui::Color header_fill(vesk_ui::Theme const& theme)
{
    // The header colour mixed 10% toward a default-constructed Color.
    return vesk_ui::paint::mix(theme.colors.header, vesk_ui::Color {}, 0.1);
}

} // namespace db_client
