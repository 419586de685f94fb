#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "query_result.hpp"
#include "result_grid.hpp"
#include "vesk_ui/event.hpp"

namespace db_client {

/// What `grid_key` did with a key.
enum class GridKeyOutcome : std::uint8_t {
    /// Not a key of the grid's.
    Ignored,
    /// The selection moved, grew or took everything.
    Moved,
    /// Control+C: copy the selection; Control+Shift+C: with its header row.
    Copy,
    CopyWithHeader,
    /// Space opened or closed the value panel: the grid needs laying out again.
    TogglePanel,
};

/// The cell at `point`, if any; a point left of the first column is no cell.
std::optional<CellPosition> cell_hit(ResultGrid const& grid, vesk_ui::Point point);
/// Selects one cell, or with `extend` the rectangle from the anchor to it.
void select_cell(ResultGrid& grid, CellPosition cell, bool extend);
/// Selects every cell of the result.
void select_all(ResultGrid& grid, QueryResult const& result);
/// Arrows, Page Up/Down and Home/End move the selection (with Shift they extend it), Control+A
/// selects everything, Space opens or closes the value panel; the selected cell is scrolled into
/// view. Control+C and Control+Shift+C are only reported: the caller owns the clipboard.
/// Control+Home or Control+End: scrolls to the first or the last rows; false for any other key.
bool scroll_to_row_edge(ResultGrid& grid, vesk_ui::KeyPress const& key);
GridKeyOutcome grid_key(ResultGrid& grid, vesk_ui::KeyPress const& key, QueryResult const& result);
/// Scrolls rows and columns so that the focus cell is visible.
void scroll_to_focus(ResultGrid& grid, QueryResult const& result);

/// The selected cells as lines of tab-separated fields (LF between lines, none after the last),
/// in display order: values exact (the held
/// text, every digit of a number), NULL as an empty field, and a field holding a tab, a line
/// break or a double quote quoted as in CSV ("a""b"). With `with_header` the first line holds the
/// column names. Empty without a selection.
std::string selection_text(ResultGrid const& grid, QueryResult const& result, bool with_header);

} // namespace db_client
