/*
 * Implements GlyphSprites. Each glyph position is mapped to device pixels and split into a whole
 * pixel and a 1/64 fraction. The glyph is then looked up under a key that also holds the font
 * slot, scale, hints, colour and the background pixel under the text. A miss renders the sprite
 * with make_sprite and puts it at the front of an LRU list; a hit moves it there. The glyph is
 * copied when its box is inside the clip, clear of glyphs still waiting to be drawn, and over
 * untouched background. Every other glyph joins a Leftover, which the painter draws at the end of
 * each run. Eviction follows each draw, and a Qt post routine empties the process-wide instance.
 */
#include "glyph_sprites.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace vesk_ui::backend {

namespace {

// Room around a glyph's outline bounds for what rendering adds (stem darkening, hinting, the
// fraction of a pixel).
constexpr int SPRITE_PADDING = 3;
// 4 << 20 bytes, that is 4 MiB of sprite pixels for the shared instance.
constexpr std::size_t SHARED_BYTE_LIMIT = std::size_t(4) << 20;

// Qt's fixed-point glyph position: 1/64 px, truncated toward zero (QFixed::fromReal).
int fixed_point(double device)
{
    // int() truncates toward zero. 1.99 px gives 127, but -0.3 px gives -19 where a floor would
    // give -20, which is why draw rejects negative positions.
    return int(device * 64);
}
// Device coordinates from which on fixed-point positions would not fit.
constexpr double FIXED_LIMIT = 1 << 24;

// A logical position that the painter's transform maps to exactly `fixed` (1/64 device px).
double logical_for_fixed(int fixed, double scale, bool vertical)
{
    // The first guess fixed/64/scale can land on a neighbouring 1/64 step once the transform
    // multiplies it. It is therefore moved one representable double at a time, up until it reaches
    // `fixed` and then down while it overshoots. Example: fixed 200 at scale 1.5 starts at
    // 2.0833…, which maps to 3.125 px, that is 200.
    QTransform const transform = QTransform::fromScale(scale, scale);
    auto mapped = [&](double logical) {
        QPointF const device = transform.map(vertical ? QPointF(0, logical) : QPointF(logical, 0));
        return fixed_point(vertical ? device.y() : device.x());
    };
    double logical = fixed / 64.0 / scale;
    while (mapped(logical) < fixed)
        logical = std::nextafter(logical, INFINITY);
    while (mapped(logical) > fixed)
        logical = std::nextafter(logical, -INFINITY);
    return logical;
}

void draw_glyph(
    QImage& image, QRawFont const& font, quint32 glyph, QPointF at, QColor color, QPainter::RenderHints hints)
{
    // The glyph sits at the run's origin and `at` places the run, so its device position is the
    // transform of `at`, the value logical_for_fixed chose.
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({ glyph });
    run.setPositions({ QPointF(0, 0) });
    QPainter painter(&image);
    painter.setRenderHints(hints);
    painter.setPen(color);
    painter.drawGlyphRun(at, run);
}

// The smallest rectangle holding every pixel a glyph drawn onto transparency touched.
QRect touched_bounds(QImage const& touched)
{
    // Uniting an empty QRect with a 1×1 rectangle gives that rectangle, so the bounds grow from
    // the first touched pixel; an untouched image returns an empty rectangle.
    QRect bounds;
    for (int y = 0; y < touched.height(); ++y) {
        auto const* row = reinterpret_cast<QRgb const*>(touched.constScanLine(y));
        for (int x = 0; x < touched.width(); ++x) {
            if (qAlpha(row[x]) != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Qt draws the glyph twice at a position with the wanted fractions: onto the background for the
// pixels it writes, onto transparency for the pixels it touches.
GlyphSprites::Sprite make_sprite(
    QRawFont const& font, GlyphSprites::Key const& key, double scale, QImage::Format format)
{
    QRectF const bounds = font.boundingRect(key.glyph);
    // The origin is padding plus the part of the outline left of or above the glyph origin, in
    // device pixels. Example: left -1.2 at scale 2 gives 3 + ceil(2.4) = 6. The extra 1 in width
    // and height leaves room for a fraction of up to 63/64.
    int const origin_x = SPRITE_PADDING + int(std::ceil(std::max(0.0, -bounds.left()) * scale));
    int const origin_y = SPRITE_PADDING + int(std::ceil(std::max(0.0, -bounds.top()) * scale));
    int const width = origin_x + int(std::ceil(std::max(0.0, bounds.right()) * scale)) + SPRITE_PADDING + 1;
    int const height = origin_y + int(std::ceil(std::max(0.0, bounds.bottom()) * scale)) + SPRITE_PADDING + 1;
    // Bits 16–21 and 22–27 of font_and_fraction hold the x and y fractions that GlyphSprites::draw
    // packed.
    int const fraction_x = int((key.font_and_fraction >> 16) & 63);
    int const fraction_y = int((key.font_and_fraction >> 22) & 63);
    // origin × 64 + fraction gives the glyph the same sub-pixel phase inside this image as on the
    // target, so Qt rasterises identical coverage.
    QPointF const at(logical_for_fixed(origin_x * 64 + fraction_x, scale, false),
        logical_for_fixed(origin_y * 64 + fraction_y, scale, true));
    auto const hints = QPainter::RenderHints(key.hints);

    // Premultiplied ARGB filled with 0, so afterwards any non-zero alpha marks a touched pixel.
    // The device pixel ratio gives the painter the target's scale.
    QImage touched(width, height, QImage::Format_ARGB32_Premultiplied);
    touched.setDevicePixelRatio(scale);
    touched.fill(0);
    draw_glyph(touched, font, key.glyph, at, Qt::black, hints);
    QImage blended(width, height, format);
    blended.setDevicePixelRatio(scale);
    // blended starts as the key's background in the target's format, so its pixels are exactly
    // what Qt writes over that background.
    blended.fill(key.background);
    draw_glyph(blended, font, key.glyph, at, QColor::fromRgba64(QRgba64::fromRgba64(key.color)), hints);

    GlyphSprites::Sprite sprite;
    QRect const bounds_touched = touched_bounds(touched);
    // A glyph that touches nothing, such as a space, keeps no pixels, and draw skips it.
    if (bounds_touched.isEmpty())
        return sprite;
    // Touching the edge, Qt may have drawn beyond the images.
    sprite.unusable = !QRect(1, 1, width - 2, height - 2).contains(bounds_touched);
    // The box becomes relative to the glyph's origin pixel; draw shifts it by the whole-pixel part
    // of the target position.
    sprite.box = bounds_touched.translated(-origin_x, -origin_y);
    sprite.pixels.resize(std::size_t(sprite.box.width()) * std::size_t(sprite.box.height()));
    for (int y = 0; y < sprite.box.height(); ++y) {
        auto const* touched_row
            = reinterpret_cast<QRgb const*>(touched.constScanLine(bounds_touched.top() + y)) + bounds_touched.left();
        auto const* blended_row
            = reinterpret_cast<QRgb const*>(blended.constScanLine(bounds_touched.top() + y)) + bounds_touched.left();
        quint32* out = sprite.pixels.data() + std::size_t(y) * std::size_t(sprite.box.width());
        for (int x = 0; x < sprite.box.width(); ++x) {
            bool const is_touched = qAlpha(touched_row[x]) != 0;
            out[x] = is_touched ? blended_row[x] : 0;
            // 0 marks an untouched pixel; a touched one blended to 0 could not be told apart.
            sprite.unusable = sprite.unusable || (is_touched && blended_row[x] == 0);
        }
    }
    return sprite;
}

// Qt would blend onto whatever is there: a copy is exact only where the background still is.
bool holds_background(QImage const& image, GlyphSprites::Sprite const& sprite, QRect const& box, QRgb background)
{
    // Only pixels the sprite writes (non-zero) are compared; the caller has already checked that
    // the box lies inside the clip.
    for (int row = 0; row < box.height(); ++row) {
        auto const* target_row = reinterpret_cast<QRgb const*>(image.constScanLine(box.top() + row)) + box.left();
        quint32 const* sprite_row = sprite.pixels.data() + std::size_t(row) * std::size_t(box.width());
        for (int column = 0; column < box.width(); ++column) {
            if (sprite_row[column] != 0 && target_row[column] != background)
                return false;
        }
    }
    return true;
}

// Writes only the sprite's non-zero pixels and leaves the target alone where the sprite holds 0.
void copy(QImage& image, GlyphSprites::Sprite const& sprite, QRect const& box)
{
    uchar* const bits = image.bits();
    for (int row = 0; row < box.height(); ++row) {
        auto* target_row
            = reinterpret_cast<QRgb*>(bits + qsizetype(box.top() + row) * image.bytesPerLine()) + box.left();
        quint32 const* sprite_row = sprite.pixels.data() + std::size_t(row) * std::size_t(box.width());
        for (int column = 0; column < box.width(); ++column) {
            if (sprite_row[column] != 0)
                target_row[column] = sprite_row[column];
        }
    }
}

// Stands for every pixel: a glyph whose touched pixels are unknown.
QRect const EVERYWHERE(QPoint(INT_MIN / 4, INT_MIN / 4), QPoint(INT_MAX / 4, INT_MAX / 4));

// The glyphs of one run that the painter draws itself, in order; no glyph may be copied onto
// their touched pixels (`area`) before it has.
struct Leftover {
    QPainter& painter;
    QColor color;
    std::vector<qsizetype> indexes;
    QRect area;
    bool pen_set = false;

    // area grows to cover every added box, so any later glyph overlapping one is not copied;
    // adding EVERYWHERE holds back every later glyph of the run.
    void add(qsizetype index, QRect const& box)
    {
        indexes.push_back(index);
        area |= box;
    }

    void draw(QGlyphRun const& run, QPointF baseline)
    {
        if (!indexes.empty()) {
            // The pen is set on the first draw that has glyphs and reused after that.
            if (!pen_set)
                painter.setPen(color);
            pen_set = true;
            // When every glyph of the run is left over, the run is drawn as it is; otherwise a run
            // of just those glyphs, in order and at their own positions.
            painter.drawGlyphRun(baseline, qsizetype(indexes.size()) == run.glyphIndexes().size() ? run : subset(run));
        }
        // Clearing the area after drawing lets the next run copy over pixels this run has now
        // painted.
        indexes.clear();
        area = QRect();
    }

    QGlyphRun subset(QGlyphRun const& run) const
    {
        QList<quint32> const all_glyphs = run.glyphIndexes();
        QList<QPointF> const all_positions = run.positions();
        QList<quint32> glyphs;
        QList<QPointF> positions;
        for (qsizetype index : indexes) {
            glyphs.push_back(all_glyphs[index]);
            positions.push_back(all_positions[index]);
        }
        QGlyphRun part;
        part.setRawFont(run.rawFont());
        part.setGlyphIndexes(glyphs);
        part.setPositions(positions);
        return part;
    }
};

// Tracks whether release_shared is registered with the current application object.
bool g_release_registered = false;

void release_shared()
{
    // Cleared rather than destroyed: the function-local static stays and fills again under a later
    // application object.
    shared_glyph_sprites().clear();
    g_release_registered = false;
}

} // namespace

std::size_t GlyphSprites::KeyHash::operator()(Key const& key) const
{
    // Packs all six key fields into three 64-bit words, seeded by the colour. Equal keys always
    // hash equally, which is what unordered_map relies on.
    std::uint64_t hash = key.color * 0x9E3779B97F4A7C15ull;
    for (std::uint64_t part : { key.scale_bits, std::uint64_t(key.glyph) << 32 | key.background,
             std::uint64_t(key.font_and_fraction) << 32 | std::uint32_t(key.hints) })
        hash = (hash ^ part) * 0x100000001B3ull + (hash >> 29);
    return std::size_t(hash);
}

GlyphSprites::GlyphSprites(std::size_t byte_limit)
    : m_byte_limit(byte_limit)
{
}

void GlyphSprites::draw(QPainter& painter, SpriteTarget const& target, QPointF baseline, QPointF background_at,
    std::span<QGlyphRun const> runs, QColor color)
{
    QImage& image = *target.image;
    // The clip is limited to the image, so a copy never writes outside it.
    QRect const clip = target.clip & image.rect();
    // The background is the single pixel under background_at. When that pixel lies outside the
    // clip, every glyph goes to the painter.
    QPoint const probe = target.transform.map(background_at).toPoint();
    bool const has_background = clip.contains(probe);
    Key key;
    key.color = color.rgba64();
    // m11 is the horizontal scale; the transform is taken to be only a scale and a translation.
    key.scale_bits = std::bit_cast<std::uint64_t>(target.transform.m11());
    key.hints = int(target.hints);
    if (has_background)
        key.background = reinterpret_cast<QRgb const*>(image.constScanLine(probe.y()))[probe.x()];
    Leftover leftover { painter, color, {}, {} };
    for (QGlyphRun const& run : runs) {
        QRawFont const font = run.rawFont();
        std::uint32_t const slot = font_slot(font);
        QList<quint32> const glyphs = run.glyphIndexes();
        QList<QPointF> const positions = run.positions();
        for (qsizetype index = 0; index < glyphs.size(); ++index) {
            QPointF const device = target.transform.map(baseline + positions[index]);
            // Fixed-point positions truncate toward zero, which is no floor below it.
            if (!has_background || device.x() < 0 || device.y() < 0 || device.x() >= FIXED_LIMIT
                || device.y() >= FIXED_LIMIT) {
                // Negative positions, an unknown background, or positions at or past 2^24 px go to
                // the painter. The 2^24 limit keeps 2^24 × 64 = 2^30 within int. The glyph takes
                // EVERYWHERE, so nothing later in the run is copied before it is drawn.
                leftover.add(index, EVERYWHERE);
                continue;
            }
            // Example: x = 10.3 px gives fixed 659, fraction 659 & 63 = 19 and whole pixel 659 >>
            // 6 = 10.
            int const fixed_x = fixed_point(device.x());
            int const fixed_y = fixed_point(device.y());
            key.glyph = glyphs[index];
            // The fractions go to bits 16–21 and 22–27, above the font slot in the low bits.
            key.font_and_fraction = slot | std::uint32_t(fixed_x & 63) << 16 | std::uint32_t(fixed_y & 63) << 22;
            // The reference stays valid for the rest of the loop: sprites live in a std::list, and
            // eviction runs only after every run is done.
            Sprite const& sprite = sprite_for(key, font, image.format());
            QRect const box = sprite.box.translated(fixed_x >> 6, fixed_y >> 6);
            if (sprite.unusable) {
                leftover.add(index, EVERYWHERE);
            } else if (sprite.pixels.empty()) {
                continue;
            } else if (clip.contains(box) && !box.intersects(leftover.area)
                && holds_background(image, sprite, box, key.background)) {
                // Copied only when its box is inside the clip, no waiting glyph overlaps it, and
                // every pixel it writes still holds the background.
                copy(image, sprite, box);
                ++m_copied;
            } else {
                // Kept with its real box, so only glyphs overlapping it are held back.
                leftover.add(index, box);
            }
        }
        // A run's leftovers are drawn after that run's copies, so their area holds back later
        // copies only within the run.
        leftover.draw(run, baseline);
    }
    evict_to_limit();
}

void GlyphSprites::clear()
{
    m_sprites.clear();
    m_order.clear();
    m_fonts.clear();
    m_bytes = 0;
}

std::uint32_t GlyphSprites::font_slot(QRawFont const& font)
{
    // QRawFont's == finds a font already seen. Its slot is its index in m_fonts, which only grows
    // until clear resets fonts and sprites together.
    auto const found = std::find(m_fonts.begin(), m_fonts.end(), font);
    if (found != m_fonts.end())
        return std::uint32_t(found - m_fonts.begin());
    m_fonts.push_back(font);
    return std::uint32_t(m_fonts.size() - 1);
}

GlyphSprites::Sprite const& GlyphSprites::sprite_for(Key const& key, QRawFont const& font, QImage::Format format)
{
    if (auto const found = m_sprites.find(key); found != m_sprites.end()) {
        // splice moves the hit to the front without invalidating the iterator stored in m_sprites.
        m_order.splice(m_order.begin(), m_order, found->second);
        return found->second->sprite;
    }
    // scale_bits is the transform's m11 bit-cast, turned back into the scale here.
    m_order.push_front({ key, make_sprite(font, key, std::bit_cast<double>(key.scale_bits), format) });
    m_sprites.emplace(key, m_order.begin());
    m_bytes += m_order.front().sprite.pixels.size() * sizeof(quint32);
    return m_order.front().sprite;
}

// Only between draws: a draw holds pointers to the sprites it places.
void GlyphSprites::evict_to_limit()
{
    // Drops from the back, the least recently used end, until the bytes fit. A single sprite
    // larger than the limit is dropped as well.
    while (m_bytes > m_byte_limit && !m_order.empty()) {
        Entry const& oldest = m_order.back();
        m_bytes -= oldest.sprite.pixels.size() * sizeof(quint32);
        m_sprites.erase(oldest.key);
        m_order.pop_back();
    }
}

GlyphSprites& shared_glyph_sprites()
{
    static GlyphSprites sprites(SHARED_BYTE_LIMIT);
    if (!g_release_registered) {
        // The raw fonts it keeps must go before the application object takes the font database
        // down; a later application object registers again.
        qAddPostRoutine(release_shared);
        g_release_registered = true;
    }
    return sprites;
}

} // namespace vesk_ui::backend
