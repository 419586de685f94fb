#pragma once

#include <cstdint>

namespace vesk_ui {

/// An sRGB colour with straight (not premultiplied) alpha, 8 bits a channel.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    static constexpr Color rgb(std::uint32_t hex)
    {
        return { std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex), 255 };
    }

    bool operator==(Color const&) const = default;
};

} // namespace vesk_ui

namespace vesk_ui::paint {

/// The colour with its alpha replaced.
constexpr Color with_alpha(Color color, std::uint8_t alpha)
{
    color.a = alpha;
    return color;
}

/// `from` moved toward `to` by `amount` (clamped to 0…1) on each 8-bit channel, rounded half away
/// from zero; the result is opaque whatever the inputs' alphas.
Color mix(Color from, Color to, double amount);

/// Relative luminance (0 black … 1 white) as the WCAG contrast formula defines it.
double luminance(Color color);

/// WCAG contrast ratio of two opaque colours (1 … 21).
double contrast_ratio(Color first, Color second);

} // namespace vesk_ui::paint
