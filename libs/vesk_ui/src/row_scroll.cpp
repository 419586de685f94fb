#include "vesk_ui/row_scroll.hpp"

#include <algorithm>
#include <cmath>

namespace vesk_ui::rows {

namespace {

// Far beyond any list, small enough that converting to an integer is always defined.
constexpr double STEP_LIMIT = 1e12;

} // namespace

std::size_t visible_rows(double height, double header_height, double row_height)
{
    if (!(row_height > 0))
        return 0;
    double const rows = std::floor((height - header_height) / row_height);
    if (!(rows > 0)) // none fit, or a size that is not a number
        return 0;
    return std::size_t(std::min(rows, STEP_LIMIT));
}

std::size_t scrolled(std::size_t first, std::ptrdiff_t delta, std::size_t count, std::size_t visible)
{
    std::size_t const last = count > visible ? count - visible : 0;
    if (delta < 0) {
        // Negated in unsigned arithmetic, where the most negative delta is still defined.
        std::size_t const up = std::size_t(0) - std::size_t(delta);
        return up >= first ? 0 : std::min(first - up, last);
    }
    std::size_t const from = std::min(first, last);
    return from + std::min(std::size_t(delta), last - from);
}

std::ptrdiff_t wheel_rows(double notches)
{
    if (std::isnan(notches))
        return 0;
    return std::ptrdiff_t(std::clamp(-3.0 * notches, -STEP_LIMIT, STEP_LIMIT));
}

} // namespace vesk_ui::rows
