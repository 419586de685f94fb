#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "query_result.hpp"
#include "vesk_ui/color.hpp"
#include "vesk_ui/forward.hpp"
#include "vesk_ui/geometry.hpp"

namespace db_client {

/// A cell by its display row and its column.
struct CellPosition {
    std::size_t row = 0;
    std::size_t column = 0;
    bool operator==(CellPosition const&) const = default;
};

/// A rectangle of cells: the anchor stays where the selection began, the focus moves with the
/// keys and Shift+click; both corners are included.
struct GridSelection {
    CellPosition anchor;
    CellPosition focus;
    bool operator==(GridSelection const&) const = default;
};

/// Width of the vertical scroll bar drawn at the grid's right edge when rows overflow.
inline constexpr double ROW_SCROLLBAR_WIDTH = 8;

/// A table read page by page: its rows in all, and the position of the result's first row. The
/// result then holds only the rows in hand, display positions are the table's own, and the rows
/// outside the result are drawn as placeholders until they arrive.
struct PagedRows {
    std::size_t total = 0;
    std::size_t first = 0;
    bool operator==(PagedRows const&) const = default;
};

/// How one grid shows a result: column widths, display order, scroll and hover. The result stays
/// the caller's; the grid never changes it and is handed it on every call that reads it.
///
/// How the workspace drives it:
///   1. `set_result` when it sees a new result generation for this grid (never for an error);
///   2. each frame: `place`, then `update_heights`, then `draw`;
///   3. pointer moves: `pointer_moved`; a press: `header_hit`, then `toggle_sort`;
///   4. the wheel: `scroll_rows(grid, vesk_ui::rows::wheel_rows(dy), rows)` and `scroll_horizontally`.
/// UI thread only.
struct ResultGrid {
    /// Column the rows are sorted by; a new result starts unsorted.
    std::optional<std::size_t> sort;
    bool ascending = true;
    /// Display index of the row under the pointer.
    std::optional<std::size_t> hover;
    /// The selected cells; a new result selects nothing.
    std::optional<GridSelection> selection;
    /// The value panel beside the cells shows the focus cell's whole value.
    bool panel_open = false;
    /// Lines of the panel's value scrolled out at the top.
    std::size_t panel_scroll = 0;
    /// Where the value panel is drawn while open; `rect` is then what is left for the cells.
    vesk_ui::Rect panel_rect;
    /// Width of each column in pixels.
    std::vector<double> widths;
    /// Entry d is the index, in the result, of the row shown at display position d.
    std::vector<std::size_t> order;
    /// Set for a table read page by page; `order` is then unused and the server sorts.
    std::optional<PagedRows> paged;
    /// Display index of the first visible row.
    std::size_t first_row = 0;
    /// Pixels scrolled to the right, ≥ 0.
    double horizontal_scroll = 0;
    vesk_ui::Rect rect;
    double header_height = 30;
    double row_height = 26;
};

/// A column the grid's rectangle shows, with its left edge after horizontal scrolling.
struct ColumnSpan {
    std::size_t column = 0;
    double left = 0;
    double width = 0;
};

/// Gives the grid its area: all of it to the cells, or while the value panel is open its right
/// part (a third, 260 to 480 wide, never more than half) to the panel. On every layout.
void place(ResultGrid& grid, vesk_ui::Rect area);
/// Opens or closes the value panel; the caller lays the grid out again.
void toggle_panel(ResultGrid& grid);

/// Measures the header and row heights; every frame, before drawing.
void update_heights(ResultGrid& grid, vesk_ui::TextRenderer const& text);
/// Sizes the columns from the result, scrolls back to the top left and shows the rows in result
/// order (the sort and the selection are cleared). Looks at no more than 60 rows and 40 characters a cell.
void set_result(ResultGrid& grid, QueryResult const& result, vesk_ui::TextRenderer const& text);
/// For a table read page by page: keeps the scroll place and sort marks, takes the new window of
/// rows, and sizes the columns when it has none yet.
void set_paged_rows(ResultGrid& grid, QueryResult const& result, PagedRows paged, vesk_ui::TextRenderer const& text);
/// How many rows the grid can show: the result's, or a paged table's count.
std::size_t display_row_count(ResultGrid const& grid);
/// The row at a display position; nothing past the end or, for a paged table, not in hand.
Row const* displayed_row(ResultGrid const& grid, QueryResult const& result, std::size_t display);
/// The vertical scroll bar's track, for a paged table with more rows than fit.
std::optional<vesk_ui::Rect> row_scrollbar_track(ResultGrid const& grid);
/// Scrolls so that the point's place on the track is the place in the rows; false off the track.
bool scroll_to_track_point(ResultGrid& grid, vesk_ui::Point point);

/// Paints what falls into `grid.rect`, and the value panel while it is open; the cost follows the
/// rectangle, not the result's size.
void draw(ResultGrid const& grid, vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text,
    vesk_ui::Theme const& theme, QueryResult const& result);

/// Remembers the display row under `point` for the hover highlight.
void pointer_moved(ResultGrid& grid, vesk_ui::Point point);
/// The column whose header is at `point`, if any.
std::optional<std::size_t> header_hit(ResultGrid const& grid, vesk_ui::Point point);
/// Sorts by `column` ascending, or flips the direction when already sorted by it.
void toggle_sort(ResultGrid& grid, std::size_t column, QueryResult const& result);
void scroll_rows(ResultGrid& grid, std::ptrdiff_t delta, std::size_t total_rows);
void scroll_horizontally(ResultGrid& grid, double delta);

/// Whole rows that fit below the header.
std::size_t visible_rows(ResultGrid const& grid);
/// The sum of the column widths.
double total_width(ResultGrid const& grid);
/// The columns not entirely left of the rectangle, up to the first that starts right of it.
std::vector<ColumnSpan> visible_columns(ResultGrid const& grid);

/// The header band's fill, shared with the structure view's section headers.
vesk_ui::Color header_fill(vesk_ui::Theme const& theme);

} // namespace db_client
