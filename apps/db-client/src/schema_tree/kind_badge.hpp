#pragma once

#include "catalog.hpp"
#include "vesk_ui/color.hpp"
#include "vesk_ui/forward.hpp"

namespace db_client {

/// The colour a column kind is marked with, from the theme's kind colours; temporal columns get
/// the even mix of kind colours D and A, kinds without a colour of their own the muted one.
vesk_ui::Color kind_color(ColumnKind kind, vesk_ui::Theme const& theme);

/// The square badge that marks a column's kind: the theme's badge size, its left edge at `left`,
/// centred on `center_y`, filled with the kind colour and holding the kind mark in the ink that
/// reads on it. The schema tree and the structure view draw the same badge.
void draw_kind_badge(vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text, vesk_ui::Theme const& theme,
    ColumnKind kind, double left, double center_y);

} // namespace db_client
