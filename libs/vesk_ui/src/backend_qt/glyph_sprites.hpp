#pragma once

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRect>
#include <QTransform>
#include <cstddef>
#include <cstdint>
#include <list>
#include <span>
#include <unordered_map>
#include <vector>

namespace vesk_ui::backend {

/// Where a painter puts text: its own raster image, its combined transform (logical → device
/// pixels: a scale and a translation), the device pixels it may touch and its render hints.
struct SpriteTarget {
    QImage* image = nullptr;
    QTransform transform;
    QRect clip;
    QPainter::RenderHints hints;
};

/// Glyphs as Qt blends them onto one solid colour, kept to be copied instead of blended again.
///
/// Qt blends the glyph masks of stem-darkened faces (Inter) gamma-correctly onto opaque pixels,
/// with table look-ups per pixel. On a solid background that blend gives the same pixels every
/// time, so:
///   1. a glyph is keyed by font, glyph, the fraction of a device pixel its position has in Qt's
///      own 1/64 steps, scale, render hints, colour and the background under the text;
///   2. on first use Qt itself draws it once onto that background (the pixels it writes) and once
///      onto transparency (which pixels it touches);
///   3. later a glyph is copied when every pixel it touches lies in the clip and still holds the
///      background; otherwise (other ink under it, a clip edge, a gradient) the painter draws it,
///      and no later glyph of the run is copied onto its pixels before it has.
/// Text therefore looks the same either way. Least recently used sprites go once their pixels
/// pass the byte limit.
///
/// UI thread only.
class GlyphSprites {
public:
    explicit GlyphSprites(std::size_t byte_limit);

    /// Draws `runs` at `baseline` (logical pixels) exactly as `painter` would with a pen of `color`:
    /// glyphs whose touched pixels all hold the background found at `background_at` are copied,
    /// the others drawn by the painter. `target` must describe the painter's own image, its
    /// transform a scale and a translation.
    void draw(QPainter& painter, SpriteTarget const& target, QPointF baseline, QPointF background_at,
        std::span<QGlyphRun const> runs, QColor color);

    /// Bytes of sprite pixels held; at most the limit after each draw.
    std::size_t bytes() const { return m_bytes; }
    std::size_t byte_limit() const { return m_byte_limit; }
    std::size_t sprite_count() const { return m_sprites.size(); }
    /// Glyphs copied so far (the rest were drawn by the painter).
    std::size_t copied_glyphs() const { return m_copied; }
    void clear();

    struct Key {
        std::uint64_t color = 0;
        std::uint64_t scale_bits = 0;
        quint32 glyph = 0;
        QRgb background = 0;
        /// Font slot, x and y fractions of a device pixel (1/64) and render hints.
        std::uint32_t font_and_fraction = 0;
        int hints = 0;
        bool operator==(Key const&) const = default;
    };

    /// A glyph's touched pixels (0 where Qt leaves the target alone) in `box`, which is relative to
    /// the glyph's device pixel.
    struct Sprite {
        QRect box;
        std::vector<quint32> pixels;
        /// Qt drew outside the area rendered for it; such a glyph is always drawn directly.
        bool unusable = false;
    };

private:
    struct KeyHash {
        std::size_t operator()(Key const& key) const;
    };
    struct Entry {
        Key key;
        Sprite sprite;
    };

    std::uint32_t font_slot(QRawFont const& font);
    Sprite const& sprite_for(Key const& key, QRawFont const& font, QImage::Format format);
    void evict_to_limit();

    std::size_t m_byte_limit;
    std::size_t m_bytes = 0;
    std::size_t m_copied = 0;
    std::list<Entry> m_order;
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_sprites;
    std::vector<QRawFont> m_fonts;
};

/// The sprites shared by every scene painted in this process (made on first use).
GlyphSprites& shared_glyph_sprites();

} // namespace vesk_ui::backend
