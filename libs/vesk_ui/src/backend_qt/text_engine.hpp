#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vesk_ui/text_renderer.hpp"

namespace vesk_ui {

/// Glyphs of one font engine within a shaped string, positioned at the reference size with y
/// relative to the baseline. A string needing fallback fonts has several.
struct ReferenceRun {
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

/// One string shaped at the reference size, with its glyph runs scaled for the size it was last
/// drawn at (a string is nearly always drawn at one size).
struct ShapedText {
    std::vector<ReferenceRun> runs;
    double advance = 0;
    /// Caret positions at the reference size, byte offsets into the UTF-8 text.
    std::vector<CaretStop> carets;

    struct Scaled {
        double size = -1;
        std::vector<QGlyphRun> runs;
    };
    mutable Scaled scaled;

    /// The glyph runs at `size` logical pixels.
    std::vector<QGlyphRun> const& runs_at(double size) const;
};

/// The whole size every string is shaped at; measures scale linearly from it.
inline constexpr double REFERENCE_SIZE = 100;

/// The shaping caches behind every TextRenderer of the process. UI thread only.
struct TextRenderer::Engine {
    Engine();

    std::shared_ptr<ShapedText const> shape(Font font, std::string_view text);
    /// The sum of the characters' advances at the reference size, each measured alone once.
    double advance_bound(Font font, std::string_view text);
    LineMetrics reference_metrics(Font font) const { return m_metrics[std::size_t(font)]; }
    std::size_t cached_strings() const;

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
    };
    using Cache = std::unordered_map<std::string, std::shared_ptr<ShapedText const>, StringHash, std::equal_to<>>;

    // Two generations approximate least-recently-used eviction: when the current one is full it
    // becomes the previous one, and strings still in use move back on their next lookup.
    struct Generations {
        Cache current;
        Cache previous;
    };

    /// Advances of single characters at the reference size, in blocks of 256 code points made
    /// when first needed; NaN marks one not measured yet.
    using AdvanceBlock = std::array<double, 256>;
    double character_advance(Font font, char32_t code_point);

    std::array<QFont, 3> m_fonts;
    std::array<std::unordered_map<char32_t, std::unique_ptr<AdvanceBlock>>, 3> m_advances;
    std::array<LineMetrics, 3> m_metrics;
    std::array<Generations, 3> m_caches;
};

/// The engine shared by the renderers of this process (made on first use).
std::shared_ptr<TextRenderer::Engine> shared_text_engine();

/// A raw font like `reference` at `pixel_size`, one per family, style and size, kept for the
/// process: making one per draw would throw away its glyph cache each time.
QRawFont const& sized_raw_font(QRawFont const& reference, double pixel_size);

} // namespace vesk_ui
