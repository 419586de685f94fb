#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vesk_ui/color.hpp"
#include "vesk_ui/font.hpp"
#include "vesk_ui/geometry.hpp"

namespace vesk_ui {

class Scene;

/// Width of a single line of text and the height of its line box.
struct TextSize {
    double width = 0;
    double height = 0;
};

/// Vertical metrics of a face at one size; height = ascent + descent.
struct LineMetrics {
    double ascent = 0;
    double descent = 0;
    double height = 0;
};

/// A place the caret may stand in a line: before the character at byte `offset` (the text's
/// length for the end), `x` pixels from the line's start.
struct CaretStop {
    std::size_t offset = 0;
    double x = 0;
};

/// Measures and draws single lines of UTF-8 text at fractional sizes in logical pixels.
///
/// How it works:
///   1. each (face, string) is shaped once at a whole reference size and cached (kerning,
///      ligatures and font fallback included), with its advance and caret positions;
///   2. measuring scales the cached figures linearly to the asked size;
///   3. drawing adds a scene text run holding the shaped glyphs; the backend paints them with a
///      font engine of the exact size, baseline snapped to device pixels.
/// Elision walks the cached caret positions, so an elided text never exceeds its width.
///
/// UI thread only. Copies share one cache.
class TextRenderer {
public:
    /// The renderer of the running application (needs the toolkit's application object).
    TextRenderer();
    ~TextRenderer();
    TextRenderer(TextRenderer const&);
    TextRenderer& operator=(TextRenderer const&);

    TextSize measure(std::string_view text, double size, Font font = Font::Ui) const;
    /// A width no smaller than `measure(text, size, font).width`, from the characters' own advances
    /// alone: no shaping, so it stays cheap for texts never seen before. For sizing by many texts
    /// at once, where `measure` would shape each of them.
    double width_bound(std::string_view text, double size, Font font = Font::Ui) const;
    LineMetrics line_metrics(double size, Font font = Font::Ui) const;

    /// Draws `text` with its line box's top left at `origin`. With `max_width` the text is cut
    /// with an ellipsis to fit (see elide_to_width). Returns the drawn size.
    TextSize draw_text(Scene& scene, std::string_view text, double size, Color color, Point origin,
        std::optional<double> max_width = std::nullopt, Font font = Font::Ui) const;

    /// The longest prefix of `text`, cut at a caret position and followed by "…", whose measured
    /// width is at most `width`; the text itself when it fits; "" when not even "…" fits.
    std::string elide_to_width(std::string_view text, double size, double width, Font font = Font::Ui) const;

    /// Every caret position of the line in order, from offset 0 to the text's length.
    std::vector<CaretStop> caret_stops(std::string_view text, double size, Font font = Font::Ui) const;

    /// The byte offset of the caret position nearest to `x`.
    std::size_t offset_at(std::string_view text, double size, double x, Font font = Font::Ui) const;

    /// Breaks `text` at spaces (and inside words longer than a line) into lines no wider than `width`.
    std::vector<std::string> wrap(std::string_view text, double size, double width, Font font = Font::Ui) const;

    /// Advance of one character cell of the monospace face.
    double monospace_advance(double size) const;

    /// Strings shaped and kept in the cache (for tests and benchmarks).
    std::size_t cached_strings() const;

    struct Engine;

private:
    std::shared_ptr<Engine> m_engine;
};

} // namespace vesk_ui
