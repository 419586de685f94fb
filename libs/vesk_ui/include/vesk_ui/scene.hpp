#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "vesk_ui/color.hpp"
#include "vesk_ui/font.hpp"
#include "vesk_ui/geometry.hpp"

namespace vesk_ui {

/// Shaped glyphs of one string; owned by the text renderer's cache, opaque outside the backend.
struct ShapedText;

namespace scene {

struct FillRect {
    Rect rect;
    double radius = 0;
    Color color;
};

struct StrokeRect {
    Rect rect;
    double radius = 0;
    double width = 1;
    Color color;
};

struct Line {
    Point from;
    Point to;
    double width = 1;
    Color color;
};

/// An open or closed polyline: icon strokes such as a cross, a chevron or a menu glyph.
struct Path {
    std::vector<Point> points;
    double width = 1;
    Color color;
    bool closed = false;
    bool filled = false;
};

/// One line of text whose line box starts at `origin` (top left); the baseline lies `ascent` below.
struct TextRun {
    std::shared_ptr<ShapedText const> shaped;
    std::string text;
    double size = 0;
    double ascent = 0;
    Point origin;
    Color color;
};

/// A soft shadow around a rounded rectangle, fading out over `blur` pixels.
struct Shadow {
    Rect rect;
    double radius = 0;
    double blur = 8;
    Color color;
};

/// Everything drawn until the matching `PopLayer` is clipped to the rounded rectangle.
struct PushClip {
    Rect rect;
    double radius = 0;
};

/// Everything drawn until the matching `PopLayer` is drawn at this opacity (0…1).
struct PushOpacity {
    double opacity = 1;
};

struct PopLayer { };

using Command = std::variant<FillRect, StrokeRect, Line, Path, TextRun, Shadow, PushClip, PushOpacity, PopLayer>;

} // namespace scene

/// A frame's display list in logical pixels, painted in order by the backend.
/// Layers nest: every push_clip / push_opacity is closed by one pop_layer.
class Scene {
public:
    void clear();

    void fill_rect(Rect rect, Color color) { add(scene::FillRect { rect, 0, color }); }
    void fill_rounded_rect(Rect rect, double radius, Color color) { add(scene::FillRect { rect, radius, color }); }
    void fill_circle(Point center, double radius, Color color);
    void stroke_rect(Rect rect, double width, Color color) { add(scene::StrokeRect { rect, 0, width, color }); }
    void stroke_rounded_rect(Rect rect, double radius, double width, Color color)
    {
        add(scene::StrokeRect { rect, radius, width, color });
    }
    void line(Point from, Point to, double width, Color color) { add(scene::Line { from, to, width, color }); }
    void stroke_path(std::vector<Point> points, double width, Color color, bool closed = false);
    void fill_path(std::vector<Point> points, Color color);
    void shadow(Rect rect, double radius, double blur, Color color) { add(scene::Shadow { rect, radius, blur, color }); }
    void text(scene::TextRun run) { add(std::move(run)); }

    void push_clip(Rect rect, double radius = 0);
    void push_opacity(double opacity);
    /// Closes the innermost open layer; does nothing when none is open.
    void pop_layer();

    std::vector<scene::Command> const& commands() const { return m_commands; }
    /// Layers pushed and not yet popped.
    int open_layers() const { return m_open_layers; }

    /// The texts of all text runs in drawing order (for tests and snapshots).
    std::vector<std::string> texts() const;

private:
    // Emplaced directly: a temporary variant trips GCC 12's maybe-uninitialized check at -O3.
    template<typename Command> void add(Command&& command) { m_commands.emplace_back(std::forward<Command>(command)); }

    std::vector<scene::Command> m_commands;
    int m_open_layers = 0;
};

} // namespace vesk_ui
