/*
 * Measures where the caret can stand on one line and converts between byte offsets and horizontal
 * positions. Printable ASCII in the code font is a uniform grid of one advance per byte. Any other
 * line uses the renderer's caret stops, searched by offset or by x. wrap_rows builds on these
 * queries to split a line into rows that fit a width, preferring breaks after spaces.
 */
#include "vesk_ui/editing/line_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace vesk_ui::editing {

namespace {

// Widths computed from rectangle edges carry rounding noise.
constexpr double FIT_TOLERANCE = 1e-6;

bool is_uniform_text(std::string_view line)
{
    // Only bytes 0x20 to 0x7E pass, so tabs and any multi-byte UTF-8 text take the measured path.
    return std::ranges::all_of(line, [](char c) { return c >= 0x20 && c < 0x7F; });
}

} // namespace

LineGeometry LineGeometry::uniform(std::size_t length, double advance) { return { length, advance, {} }; }

double LineGeometry::x_of(std::size_t offset) const
{
    offset = std::min(offset, length);
    if (is_uniform())
        return double(offset) * advance;
    // Stops must be sorted by offset; an offset between stops takes the x of the last stop at or
    // before it, and one before every stop gives 0.
    auto const after = std::ranges::upper_bound(stops, offset, {}, &CaretStop::offset);
    return after == stops.begin() ? 0 : std::prev(after)->x;
}

std::size_t LineGeometry::offset_near(double x, std::size_t from, std::size_t to) const
{
    if (is_uniform()) {
        // Rounding picks the nearer boundary: advance 8 and x 13 give 1.625, column 2, which is
        // then clamped into [from, to].
        double const column = advance > 0 ? std::round(x / advance) : 0;
        return std::clamp(std::size_t(std::max(0.0, column)), from, to);
    }
    // If no stop lies within [from, to], from is returned.
    std::size_t best = from;
    double best_distance = INFINITY;
    for (CaretStop const& stop : stops) {
        if (stop.offset < from || stop.offset > to)
            continue;
        double const distance = std::abs(stop.x - x);
        if (distance < best_distance) {
            best_distance = distance;
            best = stop.offset;
        }
    }
    return best;
}

std::size_t LineGeometry::last_stop_within(double x, std::size_t from) const
{
    if (is_uniform()) {
        // The tolerance keeps an exact fit from losing a column: x just under 80 with advance 8
        // still yields 10 columns. A zero advance fits the whole line.
        double const columns = advance > 0 ? std::floor(x / advance + FIT_TOLERANCE) : double(length);
        return std::clamp(std::size_t(std::max(0.0, columns)), from, length);
    }
    // This search needs the stops sorted by x as well.
    auto const after = std::ranges::upper_bound(stops, x + FIT_TOLERANCE, {}, &CaretStop::x);
    if (after == stops.begin())
        return from;
    return std::max(from, std::prev(after)->offset);
}

std::size_t LineGeometry::next_stop(std::size_t offset) const
{
    if (is_uniform())
        return std::min(offset + 1, length);
    auto const after = std::ranges::upper_bound(stops, offset, {}, &CaretStop::offset);
    // Past the last stop, the next position is the line's end.
    return after == stops.end() ? length : after->offset;
}

LineGeometry measure_line(TextRenderer const& text, std::string_view line, double size, Font font)
{
    if (font == Font::Code && is_uniform_text(line))
        return LineGeometry::uniform(line.size(), text.monospace_advance(size));
    return { line.size(), 0, text.caret_stops(line, size, font) };
}

std::vector<std::size_t> wrap_rows(std::string_view line, LineGeometry const& geometry, double width)
{
    // Row 0 starts at offset 0; each later entry is the start offset of another row.
    std::vector<std::size_t> rows { 0 };
    std::size_t start = 0;
    while (true) {
        // fit is the furthest stop lying within width of the row's start.
        std::size_t const fit = geometry.last_stop_within(geometry.x_of(start) + width, start);
        if (fit >= line.size())
            break;
        std::size_t next = fit;
        // A break on a space skips the whole run of spaces, so they hang at the end of the row;
        // otherwise the break goes just after the row's last space, or at fit if the row has none.
        if (line[fit] == ' ') {
            while (next < line.size() && line[next] == ' ')
                ++next;
        } else {
            std::size_t const space = line.substr(start, fit - start).rfind(' ');
            next = space == std::string_view::npos ? fit : start + space + 1;
        }
        // A row that would not advance, as with a width narrower than one character, moves one
        // stop on so every pass makes progress.
        if (next <= start)
            next = geometry.next_stop(start);
        if (next >= line.size())
            break;
        rows.push_back(next);
        start = next;
    }
    return rows;
}

} // namespace vesk_ui::editing
