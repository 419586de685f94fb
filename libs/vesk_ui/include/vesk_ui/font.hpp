#pragma once

#include <cstdint>

namespace vesk_ui {

/// The faces the toolkit draws text with. Sizes are logical pixels: the program's text sizes map
/// one to one, fractional sizes included, so layout is the same on every screen and headless.
enum class Font : std::uint8_t {
    Ui,       ///< the interface face, regular weight
    UiStrong, ///< the interface face, semi-bold: titles and emphasised labels
    Code,     ///< the monospace face for SQL and values
};

} // namespace vesk_ui
