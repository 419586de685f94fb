#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "query_result.hpp"
#include "vesk_ui/forward.hpp"

namespace db_client {

/// Byte length of the first `count` characters of UTF-8 `text` (all of it when shorter).
std::size_t utf8_prefix_length(std::string_view text, std::size_t count);

/// What a grid cell shows: the display text, or when it is longer than 60 characters its first
/// 57 and "…". Long texts are never copied whole.
std::string grid_cell_text(CellValue const& cell);

/// Column widths for a result: at least 70, the measured header name plus room for the sort mark
/// (36, or more where the face draws the mark wider), and the widest of the first 40 characters
/// of the first 60 rows' cells (by the renderer's width bound) plus 20, content capped at 360.
std::vector<double> column_widths(QueryResult const& result, vesk_ui::TextRenderer const& text);

/// What follows the sort column's name in its header: " ▲" ascending, " ▼" descending.
std::string_view sort_mark(bool ascending);

/// Size of all grid texts.
inline constexpr double GRID_TEXT_SIZE = 13;

} // namespace db_client
