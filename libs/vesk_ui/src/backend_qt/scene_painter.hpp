#pragma once

class QPainter;

namespace vesk_ui {

class Scene;

namespace backend {

/// How text reaches the target: copied from glyphs Qt blended once onto the same background where
/// that gives the same pixels (see GlyphSprites), or blended by Qt every time.
enum class TextBlend { CopyWhereExact, Always };

/// Paints `scene` with antialiasing; `scale_factor` is the target's device pixel ratio, used to
/// keep hairlines and baselines on device pixels.
void paint_scene(
    QPainter& painter, Scene const& scene, double scale_factor, TextBlend text_blend = TextBlend::CopyWhereExact);

} // namespace backend
} // namespace vesk_ui
