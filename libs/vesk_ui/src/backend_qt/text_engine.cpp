/*
 * Shapes each UTF-8 string once per font at REFERENCE_SIZE through a single-line QTextLayout,
 * keeping its advance, caret stops and glyph runs. The results are cached per font in two
 * generations, so strings in use stay while old ones age out. Shapes are handed out as shared
 * pointers, so dropping a generation never frees a shape a caller still holds. runs_at rescales a
 * shape's runs on demand, using raw fonts from a process-wide map that lives until Qt's post
 * routines run. A separate per-character advance table gives width estimates without shaping.
 */
#include "text_engine.hpp"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "qt_convert.hpp"

namespace vesk_ui {

namespace {

// Each generation holds at most this many strings, so one font keeps at most twice as many shapes.
constexpr std::size_t GENERATION_LIMIT = 40000;

// Families in order of preference: the interface and code faces lack a few marks the program
// uses (▾ ▸ ◫ ▦ ✕, and ↵ in the code face); naming their fallback keeps the choice independent
// of whatever other fonts a machine has.
QFont make_font(Font font)
{
    QFont qfont;
    if (font == Font::Code)
        qfont.setFamilies({ "JetBrains Mono", "DejaVu Sans Mono", "DejaVu Sans" });
    else
        qfont.setFamilies({ "Inter", "DejaVu Sans" });
    qfont.setWeight(font == Font::UiStrong ? QFont::DemiBold : QFont::Normal);
    qfont.setPixelSize(int(REFERENCE_SIZE));
    // Full hinting would round advances to whole pixels; vertical hinting keeps them exact and
    // linear while keeping horizontal stems crisp at 1x.
    qfont.setHintingPreference(QFont::PreferVerticalHinting);
    return qfont;
}

// UTF-16 index → UTF-8 byte offset, for every UTF-16 index of the string (and its end).
std::vector<std::size_t> utf16_to_utf8_offsets(QString const& text)
{
    // One slot per UTF-16 index plus one for the end. Example: "a€" gives {0, 1, 4}, because
    // U+20AC takes three UTF-8 bytes.
    std::vector<std::size_t> offsets(std::size_t(text.size()) + 1, 0);
    std::size_t bytes = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        offsets[std::size_t(index)] = bytes;
        char16_t const unit = text.at(index).unicode();
        // A high surrogate counts the whole four-byte sequence, and its low surrogate adds
        // nothing.
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit))
            bytes += 4;
        else if (!QChar::isLowSurrogate(unit))
            bytes += 3;
    }
    offsets.back() = bytes;
    return offsets;
}

std::shared_ptr<ShapedText const> shape_now(QFont const& font, std::string_view utf8)
{
    auto shaped = std::make_shared<ShapedText>();
    QString const text = backend::to_qstring(utf8);
    // NoWrap and a single createLine keep the whole string on one line, so the advance and carets
    // cover all of it.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Without a valid line the shape stays empty: zero advance, no carets and no runs.
    if (!line.isValid())
        return shaped;
    shaped->advance = line.horizontalAdvance();
    auto const offsets = utf16_to_utf8_offsets(text);
    for (qsizetype index = 0; index <= text.size(); ++index) {
        // Stops go at both ends and at each position Qt accepts as a cursor position, so none
        // falls inside a surrogate pair or a cluster.
        if (index == 0 || index == text.size() || layout.isValidCursorPosition(int(index)))
            shaped->carets.push_back({ offsets[std::size_t(index)], line.cursorToX(int(index)) });
    }
    for (QGlyphRun const& run : line.glyphRuns()) {
        ReferenceRun reference { run.rawFont(), run.glyphIndexes(), run.positions() };
        // This makes y relative to the baseline, as ReferenceRun expects.
        for (QPointF& position : reference.positions)
            position.ry() -= line.ascent();
        shaped->runs.push_back(std::move(reference));
    }
    return shaped;
}

// The next code point of UTF-8 text; a malformed sequence counts as one U+FFFD per byte.
char32_t next_code_point(std::string_view text, std::size_t& index)
{
    // The lead byte is consumed first, so each failure below advances exactly one byte.
    auto const lead = static_cast<unsigned char>(text[index++]);
    if (lead < 0x80)
        return lead;
    // The length comes from the lead's high bits: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
    // gives 4; a stray continuation byte or any other byte gives 0.
    std::size_t const length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || index + length - 1 > text.size())
        return 0xFFFD;
    // 0x7F >> length keeps the lead's payload bits: 0x1F, 0x0F or 0x07. Example: C3 A9 gives 0x03,
    // then (0x03 << 6) | 0x29 = 0xE9.
    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t offset = 0; offset + 1 < length; ++offset) {
        auto const next = static_cast<unsigned char>(text[index + offset]);
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    index += length - 1;
    return code_point;
}

} // namespace

std::vector<QGlyphRun> const& ShapedText::runs_at(double size) const
{
    // Only the last size is kept, so alternating between sizes rebuilds the runs on each call and
    // replaces the vector an earlier call returned.
    if (scaled.size == size)
        return scaled.runs;
    double const scale = size / REFERENCE_SIZE;
    scaled.runs.clear();
    for (ReferenceRun const& run : runs) {
        QList<QPointF> positions = run.positions;
        for (QPointF& position : positions)
            position *= scale;
        QGlyphRun glyphs;
        glyphs.setRawFont(sized_raw_font(run.font, size));
        glyphs.setGlyphIndexes(run.glyphs);
        glyphs.setPositions(positions);
        scaled.runs.push_back(std::move(glyphs));
    }
    scaled.size = size;
    return scaled.runs;
}

TextRenderer::Engine::Engine()
{
    for (Font font : { Font::Ui, Font::UiStrong, Font::Code }) {
        auto const index = std::size_t(font);
        m_fonts[index] = make_font(font);
        QFontMetricsF const metrics(m_fonts[index]);
        m_metrics[index] = { metrics.ascent(), metrics.descent(), metrics.ascent() + metrics.descent() };
    }
}

std::shared_ptr<ShapedText const> TextRenderer::Engine::shape(Font font, std::string_view text)
{
    Generations& caches = m_caches[std::size_t(font)];
    // The transparent hash looks up the string_view without building a std::string.
    if (auto const found = caches.current.find(text); found != caches.current.end())
        return found->second;
    std::shared_ptr<ShapedText const> shaped;
    // A hit here is copied into the current generation below, so strings still in use survive the
    // next demotion.
    if (auto const found = caches.previous.find(text); found != caches.previous.end())
        shaped = found->second;
    else
        shaped = shape_now(m_fonts[std::size_t(font)], text);
    // Demotion drops the old previous generation; a caller still holding one of its shapes keeps
    // it through the shared pointer.
    if (caches.current.size() >= GENERATION_LIMIT)
        caches.previous = std::exchange(caches.current, {});
    caches.current.emplace(std::string(text), shaped);
    return shaped;
}

double TextRenderer::Engine::advance_bound(Font font, std::string_view text)
{
    double width = 0;
    for (std::size_t index = 0; index < text.size();)
        width += character_advance(font, next_code_point(text, index));
    return width;
}

double TextRenderer::Engine::character_advance(Font font, char32_t code_point)
{
    // Blocks are keyed by code_point >> 8 and indexed by the low byte, so U+2026 lands in block
    // 0x20, slot 0x26.
    auto& block = m_advances[std::size_t(font)][code_point >> 8];
    if (!block) {
        block = std::make_unique<AdvanceBlock>();
        // NaN marks unmeasured slots, so a real zero advance is cached like any other.
        block->fill(std::numeric_limits<double>::quiet_NaN());
    }
    double& advance = (*block)[code_point & 0xFF];
    if (std::isnan(advance)) {
        // Measured alone, through the same fallback as shaping, so a mark from the fallback
        // face gets that face's advance.
        advance = QFontMetricsF(m_fonts[std::size_t(font)]).horizontalAdvance(QString::fromUcs4(&code_point, 1));
    }
    return advance;
}

std::size_t TextRenderer::Engine::cached_strings() const
{
    // Previous generations are not counted.
    std::size_t count = 0;
    for (auto const& caches : m_caches)
        count += caches.current.size();
    return count;
}

std::shared_ptr<TextRenderer::Engine> shared_text_engine()
{
    // The engine lives while any renderer holds it; after the last one goes, the next call builds
    // a new engine with empty caches.
    static std::weak_ptr<TextRenderer::Engine> shared;
    auto engine = shared.lock();
    if (!engine) {
        engine = std::make_shared<TextRenderer::Engine>();
        shared = engine;
    }
    return engine;
}

namespace {

using SizedFontKey = std::tuple<QString, QString, int, int, double>;

std::map<SizedFontKey, QRawFont>& sized_fonts()
{
    static std::map<SizedFontKey, QRawFont> fonts;
    return fonts;
}

// Font engines must go before the application object takes the font database down.
void release_sized_fonts() { sized_fonts().clear(); }

} // namespace

QRawFont const& sized_raw_font(QRawFont const& reference, double pixel_size)
{
    using Key = SizedFontKey;
    auto& fonts = sized_fonts();
    // The post routine is registered whenever the map is empty, which covers both first use and
    // use after release_sized_fonts.
    if (fonts.empty())
        qAddPostRoutine(release_sized_fonts);
    Key key { reference.familyName(), reference.styleName(), reference.weight(), int(reference.style()), pixel_size };
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        QRawFont sized = reference;
        sized.setPixelSize(pixel_size);
        found = fonts.emplace(std::move(key), std::move(sized)).first;
    }
    // std::map never moves its elements, so the reference stays valid until the map is cleared.
    return found->second;
}

} // namespace vesk_ui
