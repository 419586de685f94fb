#pragma once

#include "query_result.hpp"
#include "result_grid.hpp"
#include "value_view.hpp"
#include "vesk_ui/forward.hpp"

namespace db_client {

/// The value the panel shows: the focus cell's, laid out; nothing without a selection.
std::optional<ValueView> panel_value(ResultGrid const& grid, QueryResult const& result);

/// Paints the value panel into `grid.panel_rect`: the column's whole name, the value's kind and
/// length, the note when it was cut, then its lines wrapped to the panel's width. Only the
/// lines that show are wrapped and drawn.
void draw_value_panel(ResultGrid const& grid, vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text,
    vesk_ui::Theme const& theme, QueryResult const& result);

/// Scrolls the panel's value by `lines` (negative up), never past its first line.
void scroll_panel(ResultGrid& grid, std::ptrdiff_t lines);

} // namespace db_client
