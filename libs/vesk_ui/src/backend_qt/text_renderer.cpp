/*
 * Implements TextRenderer on the shared engine: each query shapes at the reference size and
 * multiplies by size / REFERENCE_SIZE, so one cached shape serves every size. Elision, caret
 * lookup and wrapping all work from a shape's caret stops. draw_text records in the Scene the
 * shared shape together with the text actually shown, which keeps that shape alive even after the
 * caches drop it. Copies of a renderer share one engine.
 */
#include "vesk_ui/text_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "text_engine.hpp"
#include "vesk_ui/scene.hpp"

namespace vesk_ui {

namespace {

constexpr std::string_view ELLIPSIS = "…";
// Widths computed from rectangle edges carry rounding noise; a text this much wider still fits.
constexpr double FIT_TOLERANCE = 1e-6;

// Example: size 14 gives a scale of 0.14.
double scale_for(double size) { return size / REFERENCE_SIZE; }

struct Elided {
    std::string text;
    std::shared_ptr<ShapedText const> shaped;
};

// Cuts at the last caret stop whose prefix leaves room for the ellipsis, then steps back while
// the shaped result is still too wide. The first try is one stop further, because kerning
// against the ellipsis can make a longer prefix fit.
Elided elide(TextRenderer::Engine& engine, std::string_view text, double size, double width, Font font)
{
    auto shaped = engine.shape(font, text);
    double const scale = scale_for(size);
    // Text that already fits comes back unchanged, with its shape.
    if (shaped->advance * scale <= width + FIT_TOLERANCE)
        return { std::string(text), std::move(shaped) };
    double const ellipsis = engine.shape(font, ELLIPSIS)->advance * scale;
    // When even the ellipsis alone is too wide, the result is an empty string.
    if (ellipsis > width + FIT_TOLERANCE)
        return { {}, engine.shape(font, {}) };
    auto const& carets = shaped->carets;
    // Finds the first stop whose scaled x passes width minus the ellipsis. Example: with width 50,
    // ellipsis 6 and stops at 0, 10, 20, 30, 40, 48, it finds 48; the increment moves one stop
    // further, and the loop's first decrement tries 48.
    auto stop = std::ranges::upper_bound(
        carets, width - ellipsis, {}, [scale](CaretStop const& caret) { return caret.x * scale; });
    if (stop != carets.end())
        ++stop;
    while (stop != carets.begin()) {
        --stop;
        std::string candidate(text.substr(0, stop->offset));
        // Trailing spaces are dropped so the ellipsis sits against the last word.
        while (!candidate.empty() && candidate.back() == ' ')
            candidate.pop_back();
        candidate += ELLIPSIS;
        auto candidate_shape = engine.shape(font, candidate);
        if (candidate_shape->advance * scale <= width + FIT_TOLERANCE)
            return { std::move(candidate), std::move(candidate_shape) };
    }
    // Reached only when no prefix, not even the empty one, fits together with the ellipsis.
    return { std::string(ELLIPSIS), engine.shape(font, ELLIPSIS) };
}

std::size_t last_fitting_offset(std::vector<CaretStop> const& stops, double width)
{
    // The stop at offset 0 is skipped, and the first later stop is taken even when it is too wide,
    // so the cut is at least one character. Example: stops at x 0, 8, 16, 24 for offsets 0 to 3
    // give 2 for width 20 and 1 for width 5.
    std::size_t at = 0;
    for (CaretStop const& stop : stops) {
        if (stop.offset == 0)
            continue;
        if (stop.x > width && at != 0)
            break;
        at = stop.offset;
    }
    return at;
}

} // namespace

TextRenderer::TextRenderer() : m_engine(shared_text_engine()) { }
TextRenderer::~TextRenderer() = default;
TextRenderer::TextRenderer(TextRenderer const&) = default;
TextRenderer& TextRenderer::operator=(TextRenderer const&) = default;

TextSize TextRenderer::measure(std::string_view text, double size, Font font) const
{
    return { m_engine->shape(font, text)->advance * scale_for(size), line_metrics(size, font).height };
}

double TextRenderer::width_bound(std::string_view text, double size, Font font) const
{
    return m_engine->advance_bound(font, text) * scale_for(size);
}

LineMetrics TextRenderer::line_metrics(double size, Font font) const
{
    LineMetrics const reference = m_engine->reference_metrics(font);
    double const scale = scale_for(size);
    return { reference.ascent * scale, reference.descent * scale, reference.height * scale };
}

TextSize TextRenderer::draw_text(Scene& scene, std::string_view text, double size, Color color, Point origin,
    std::optional<double> max_width, Font font) const
{
    // Text is elided only when a max_width is given; the returned width is that of the text shown.
    Elided shown = max_width ? elide(*m_engine, text, size, *max_width, font)
                             : Elided { std::string(text), m_engine->shape(font, text) };
    LineMetrics const metrics = line_metrics(size, font);
    double const width = shown.shaped->advance * scale_for(size);
    scene.text({ std::move(shown.shaped), std::move(shown.text), size, metrics.ascent, origin, color });
    return { width, metrics.height };
}

std::string TextRenderer::elide_to_width(std::string_view text, double size, double width, Font font) const
{
    return elide(*m_engine, text, size, width, font).text;
}

std::vector<CaretStop> TextRenderer::caret_stops(std::string_view text, double size, Font font) const
{
    std::vector<CaretStop> stops = m_engine->shape(font, text)->carets;
    double const scale = scale_for(size);
    for (CaretStop& stop : stops)
        stop.x *= scale;
    return stops;
}

std::size_t TextRenderer::offset_at(std::string_view text, double size, double x, Font font) const
{
    auto const shaped = m_engine->shape(font, text);
    double const reference_x = x / scale_for(size);
    std::size_t best = 0;
    // Stops are compared in reference units: at size 20, x 10 becomes 50. Ties keep the earlier
    // stop, and a shape with no stops gives offset 0.
    double best_distance = INFINITY;
    for (CaretStop const& stop : shaped->carets) {
        double const distance = std::abs(stop.x - reference_x);
        if (distance < best_distance) {
            best_distance = distance;
            best = stop.offset;
        }
    }
    return best;
}

std::vector<std::string> TextRenderer::wrap(std::string_view text, double size, double width, Font font) const
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    // Splits on single spaces, so a run of spaces gives empty words that are kept; the <= also
    // takes the piece after the last space. Empty text yields no lines.
    while (start <= text.size()) {
        std::size_t const end = std::min(text.find(' ', start), text.size());
        std::string_view const word = text.substr(start, end - start);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A line's first word is taken however wide it is; the loop below cuts it.
        if (line.empty() || measure(candidate, size, font).width <= width) {
            line = std::move(candidate);
        } else {
            lines.push_back(std::move(line));
            line = std::string(word);
        }
        // A word wider than a line is cut where it stops fitting (after one character at least).
        while (measure(line, size, font).width > width) {
            std::size_t const at = last_fitting_offset(caret_stops(line, size, font), width);
            lines.push_back(line.substr(0, at));
            line.erase(0, at);
        }
        start = end + 1;
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

double TextRenderer::monospace_advance(double size) const
{
    // The width of "0" in the code face serves as the cell width.
    return m_engine->shape(Font::Code, "0")->advance * scale_for(size);
}

std::size_t TextRenderer::cached_strings() const { return m_engine->cached_strings(); }

} // namespace vesk_ui
