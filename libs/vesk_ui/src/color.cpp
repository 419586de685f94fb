/*
 * Colour arithmetic: channel-wise blends in sRGB values, and relative luminance and contrast ratio
 * from channels linearised with the sRGB transfer curve.
 */
#include "vesk_ui/color.hpp"

#include <algorithm>
#include <cmath>

namespace vesk_ui::paint {

namespace {

std::uint8_t mix_channel(std::uint8_t from, std::uint8_t to, double amount)
{
    // Example: mixing 0 toward 255 at 0.5 gives 127.5, which rounds to 128.
    double const value = std::round(from + (double(to) - double(from)) * amount);
    return std::uint8_t(std::clamp(value, 0.0, 255.0));
}

double linear_channel(std::uint8_t channel)
{
    double const c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

Color mix(Color from, Color to, double amount)
{
    // Clamping keeps each channel between its two endpoints; the result is always opaque.
    amount = std::clamp(amount, 0.0, 1.0);
    return { mix_channel(from.r, to.r, amount), mix_channel(from.g, to.g, amount), mix_channel(from.b, to.b, amount),
        255 };
}

double luminance(Color color)
{
    return 0.2126 * linear_channel(color.r) + 0.7152 * linear_channel(color.g) + 0.0722 * linear_channel(color.b);
}

double contrast_ratio(Color first, Color second)
{
    double const a = luminance(first);
    double const b = luminance(second);
    // Luminance lies in [0, 1], so the ratio runs from 1 for equal colours to 21 for black against
    // white.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace vesk_ui::paint
