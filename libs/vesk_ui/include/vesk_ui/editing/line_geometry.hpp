#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "vesk_ui/font.hpp"
#include "vesk_ui/text_renderer.hpp"

namespace vesk_ui::editing {

/// Where the caret may stand in one line and how far from the line's start that is.
///
/// A line of printable ASCII in the monospace face is uniform: every byte is a stop, one advance
/// apart, so no shaping is needed however long the text. Any other line keeps the caret stops
/// its shaping gave.
struct LineGeometry {
    std::size_t length = 0;
    /// The advance of each byte of a uniform line; 0 for a shaped one.
    double advance = 0;
    /// The stops of a shaped line, from offset 0 to `length`.
    std::vector<CaretStop> stops;

    static LineGeometry uniform(std::size_t length, double advance);

    bool is_uniform() const { return stops.empty(); }
    double width() const { return x_of(length); }
    /// The x of the stop at `offset`, or of the last stop before it.
    double x_of(std::size_t offset) const;
    /// The stop in [from, to] nearest to `x`.
    std::size_t offset_near(double x, std::size_t from, std::size_t to) const;
    /// The last stop in [from, length] whose x is at most `x`; `from` when none is.
    std::size_t last_stop_within(double x, std::size_t from) const;
    /// The first stop after `offset` (the length at the end).
    std::size_t next_stop(std::size_t offset) const;
};

/// The geometry of `line` at `size` in `font`: uniform for printable ASCII in the code face.
LineGeometry measure_line(TextRenderer const& text, std::string_view line, double size, Font font);

/// Where the rows of a line soft-wrapped at `width` start, the first at 0. A row breaks after
/// the last space that fits, spaces at a break hang past the edge, and a word longer than a row
/// is cut where it stops fitting (one character at least per row).
std::vector<std::size_t> wrap_rows(std::string_view line, LineGeometry const& geometry, double width);

} // namespace vesk_ui::editing
