/*
 * Paints a Scene's commands onto a QPainter in order, visiting each one with CommandPainter.
 * CommandPainter keeps the device scale for pixel snapping. When paint_scene is asked for
 * CopyWhereExact and the target is a plain raster image, it also keeps a SpriteTarget so cached
 * glyphs can be copied straight into the image. Clip and opacity commands save the painter and
 * narrow the sprite clip, and PopLayer restores both, so pushes and pops must pair.
 */
#include "scene_painter.hpp"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <optional>

#include "glyph_sprites.hpp"
#include "qt_convert.hpp"
#include "text_engine.hpp"
#include "vesk_ui/pixel_snap.hpp"
#include "vesk_ui/scene.hpp"

namespace vesk_ui::backend {

namespace {

// Each step costs one rounded-rectangle draw; more steps give a smoother fall-off.
constexpr int SHADOW_STEPS = 8;

// Strokes lie inside the rectangle: its edges are snapped to device pixels, then the pen's
// centre line is inset by half the width.
QRectF stroke_geometry(Rect rect, double width, double scale)
{
    // Example: at scale 1, with edges already on pixels, a rect from 0 to 10 stroked 2 wide
    // becomes 1 to 9, so the pen covers exactly 0 to 2 and 8 to 10.
    Rect const snapped { snap_to_device(rect.left, scale), snap_to_device(rect.top, scale),
        snap_to_device(rect.right, scale), snap_to_device(rect.bottom, scale) };
    return to_qrect(snapped.inset(width / 2));
}

QPen make_pen(Color color, double width)
{
    QPen pen(to_qcolor(color), width);
    // Flat caps and miter joins keep rectangle corners square.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Glyphs may be copied when the painter draws straight into a 32-bit image, scaled and moved
// only, under no clip but the rectangles the scene sets (the command painter tracks those).
std::optional<SpriteTarget> sprite_target(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    // An existing clip, another blend mode or partial opacity cannot be matched by copying pixels,
    // so in those cases the painter draws the glyphs.
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping()
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1)
        return std::nullopt;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return std::nullopt;
    QRect clip = image->rect();
    // A system clip made of several rectangles cannot be held in one QRect, so copying is refused.
    if (QRegion const system = engine->systemClip(); !system.isEmpty()) {
        if (system.rectCount() != 1)
            return std::nullopt;
        clip &= system.boundingRect();
    }
    QTransform const transform = painter.combinedTransform();
    // Only uniform positive scaling plus translation is accepted, for example m11 = m22 = 2 at
    // scale 2.
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() || transform.m11() <= 0)
        return std::nullopt;
    return SpriteTarget { image, transform, clip, painter.renderHints() };
}

// Device pixels lying wholly inside `rect`: those a clip to it leaves untouched.
QRect inner_device_rect(QTransform const& transform, Rect rect)
{
    QRectF const device = transform.mapRect(to_qrect(rect));
    // Rounding inward: device edges at 1.5 and 4.5 give pixels 2 and 3, because QRect's right and
    // bottom are inclusive, which is why 1 is subtracted.
    int const left = int(std::ceil(device.left()));
    int const top = int(std::ceil(device.top()));
    int const right = int(std::floor(device.right()));
    int const bottom = int(std::floor(device.bottom()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

struct CommandPainter {
    QPainter& painter;
    double scale;
    std::optional<SpriteTarget> sprites;
    // Copy clips outside the open layers; inside a rounded clip or an opacity layer nothing is
    // copied (the clip is empty) and the painter draws every glyph.
    std::vector<QRect> sprite_clips;

    void operator()(scene::FillRect const& fill)
    {
        // A radius of zero or less takes the plain fillRect path.
        if (fill.radius <= 0) {
            painter.fillRect(to_qrect(fill.rect), to_qcolor(fill.color));
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(to_qcolor(fill.color));
        painter.drawRoundedRect(to_qrect(fill.rect), fill.radius, fill.radius);
    }

    void operator()(scene::StrokeRect const& stroke)
    {
        painter.setPen(make_pen(stroke.color, stroke.width));
        painter.setBrush(Qt::NoBrush);
        QRectF const rect = stroke_geometry(stroke.rect, stroke.width, scale);
        // The radius shrinks by half the width, as the centre line does, so the stroke's outer
        // edge keeps the command's radius.
        double const radius = std::max(0.0, stroke.radius - stroke.width / 2);
        if (radius > 0)
            painter.drawRoundedRect(rect, radius, radius);
        else
            painter.drawRect(rect);
    }

    void operator()(scene::Line const& line)
    {
        Point from = line.from;
        Point to = line.to;
        // Only horizontal or vertical lines are moved to a crisp centre; diagonal lines keep their
        // coordinates.
        if (from.y == to.y)
            from.y = to.y = crisp_line_center(from.y, line.width, scale);
        else if (from.x == to.x)
            from.x = to.x = crisp_line_center(from.x, line.width, scale);
        painter.setPen(make_pen(line.color, line.width));
        painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    }

    void operator()(scene::Path const& path)
    {
        // An empty path draws nothing; a single point gives a path with no segments.
        if (path.points.empty())
            return;
        QPainterPath shape(QPointF(path.points.front().x, path.points.front().y));
        for (std::size_t index = 1; index < path.points.size(); ++index)
            shape.lineTo(path.points[index].x, path.points[index].y);
        if (path.closed)
            shape.closeSubpath();
        if (path.filled) {
            painter.fillPath(shape, to_qcolor(path.color));
            return;
        }
        QPen pen = make_pen(path.color, path.width);
        // Open polylines get round caps and joins, unlike rectangle strokes.
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(shape, pen);
    }

    void operator()(scene::TextRun const& run)
    {
        // A run without shaped text draws nothing.
        if (!run.shaped)
            return;
        // Only the baseline's y is snapped; x keeps its fractional value.
        QPointF const baseline(run.origin.x, snap_to_device(run.origin.y + run.ascent, scale));
        auto const& runs = run.shaped->runs_at(run.size);
        QColor const color = to_qcolor(run.color);
        if (sprites) {
            shared_glyph_sprites().draw(painter, *sprites, baseline, QPointF(run.origin.x, run.origin.y), runs, color);
            return;
        }
        painter.setPen(color);
        for (QGlyphRun const& glyphs : runs)
            painter.drawGlyphRun(baseline, glyphs);
    }

    // Concentric translucent rounded rectangles: cheap, and soft enough for a UI shadow.
    void operator()(scene::Shadow const& shadow)
    {
        painter.setPen(Qt::NoPen);
        // Drawn from the largest rectangle down: each layer carries 1/8 of the colour's alpha, the
        // outermost band is covered by one layer and the inner rectangle by all eight.
        for (int step = SHADOW_STEPS; step >= 1; --step) {
            double const spread = shadow.blur * step / SHADOW_STEPS;
            double const weight = 1.0 / SHADOW_STEPS;
            QColor color = to_qcolor(shadow.color);
            color.setAlphaF(float(color.alphaF() * weight));
            painter.setBrush(color);
            double const radius = shadow.radius + spread;
            painter.drawRoundedRect(to_qrect(shadow.rect.grown(spread, spread)), radius, radius);
        }
    }

    void operator()(scene::PushClip const& clip)
    {
        painter.save();
        if (sprites) {
            // The current sprite clip is stacked so PopLayer can restore it.
            sprite_clips.push_back(sprites->clip);
            // A rectangular clip narrows the sprite clip to pixels wholly inside it; a rounded
            // clip empties it, so the painter draws every glyph inside.
            sprites->clip &= clip.radius <= 0 ? inner_device_rect(sprites->transform, clip.rect) : QRect();
        }
        if (clip.radius <= 0) {
            painter.setClipRect(to_qrect(clip.rect), Qt::IntersectClip);
            return;
        }
        QPainterPath path;
        path.addRoundedRect(to_qrect(clip.rect), clip.radius, clip.radius);
        painter.setClipPath(path, Qt::IntersectClip);
    }

    void operator()(scene::PushOpacity const& layer)
    {
        painter.save();
        painter.setOpacity(painter.opacity() * layer.opacity);
        if (sprites) {
            sprite_clips.push_back(sprites->clip);
            // Opacity 1 leaves copying as it was; any other value empties the sprite clip until
            // the matching pop.
            if (layer.opacity != 1)
                sprites->clip = QRect();
        }
    }

    void operator()(scene::PopLayer const&)
    {
        painter.restore();
        // The empty check keeps a PopLayer without a matching push from popping an empty stack.
        if (sprites && !sprite_clips.empty()) {
            sprites->clip = sprite_clips.back();
            sprite_clips.pop_back();
        }
    }
};

} // namespace

void paint_scene(QPainter& painter, Scene const& scene, double scale_factor, TextBlend text_blend)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Copying is attempted only for CopyWhereExact, and only when sprite_target accepts the
    // painter's state at the start of the scene.
    auto sprites = text_blend == TextBlend::CopyWhereExact ? sprite_target(painter) : std::nullopt;
    CommandPainter command_painter { painter, scale_factor, std::move(sprites), {} };
    for (auto const& command : scene.commands())
        std::visit(command_painter, command);
}

} // namespace vesk_ui::backend
