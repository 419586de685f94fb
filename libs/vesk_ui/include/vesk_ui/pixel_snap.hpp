#pragma once

#include <algorithm>
#include <cmath>

namespace vesk_ui {

/// `value` in logical pixels moved to the nearest device pixel boundary.
inline double snap_to_device(double value, double scale_factor)
{
    return std::round(value * scale_factor) / scale_factor;
}

/// Where to centre a straight line of `width` logical pixels drawn at `value` so that it covers
/// whole device pixels: odd device widths sit on pixel centres, even ones on boundaries.
inline double crisp_line_center(double value, double width, double scale_factor)
{
    double const device_width = std::max(1.0, std::round(width * scale_factor));
    bool const odd = std::fmod(device_width, 2.0) == 1.0;
    double const device = odd ? std::floor(value * scale_factor) + 0.5 : std::round(value * scale_factor);
    return device / scale_factor;
}

} // namespace vesk_ui
