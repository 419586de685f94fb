#pragma once

#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace bench {

/// The scene of a result grid filling a 1280×800 window: 30 rows × 15 columns of cell texts,
/// header band, column lines, header edge, stripes and outline, drawn the way views draw it.
void build_grid_scene(vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text, vesk_ui::Theme const& theme);

} // namespace bench
