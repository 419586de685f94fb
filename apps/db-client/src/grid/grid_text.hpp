#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "query_result.hpp"
#include "shown_text.hpp"
#include "vesk_ui/forward.hpp"

namespace db_client {

/// What a grid cell shows: the display text as `shown_text` draws it (at most 60 characters,
/// line breaks as ↵, invisible controls marked). Long texts are never copied whole.
std::string grid_cell_text(CellValue const& cell);

/// What a column's header shows of its name, cut and marked as cell values are; the whole name
/// is the result's.
std::string grid_column_label(std::string_view name);

/// Column widths for a result: at least 70, the measured header label plus room for the sort
/// mark (36, or more where the face draws the mark wider), and the widest of the first 40
/// characters of the first 60 rows' cells (by the renderer's width bound) plus 20, content
/// capped at 360.
std::vector<double> column_widths(QueryResult const& result, vesk_ui::TextRenderer const& text);

/// What follows the sort column's name in its header: " ▲" ascending, " ▼" descending.
std::string_view sort_mark(bool ascending);

/// Size of all grid texts.
inline constexpr double GRID_TEXT_SIZE = 13;

} // namespace db_client
