#pragma once

class QPainter;

namespace vesk_ui {

class Scene;

namespace backend {

/// Paints `scene` with antialiasing; `scale_factor` is the target's device pixel ratio, used to
/// keep hairlines and baselines on device pixels.
void paint_scene(QPainter& painter, Scene const& scene, double scale_factor);

} // namespace backend
} // namespace vesk_ui
