#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vesk_ui/theme.hpp"

namespace vesk_ui::appearance {

/// The desktop's light or dark preference, numbered as the settings portal's "color-scheme".
enum class ColorScheme : std::uint8_t { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

/// The user's own choice for this program; System follows the desktop.
enum class ThemeChoice : std::uint8_t { System, Light, Dark };

/// The portal's value; nothing for a value it does not define.
std::optional<ColorScheme> color_scheme_from_portal(std::uint32_t value);
/// GNOME's `color-scheme` setting as `gsettings get` prints it ("'prefer-dark'", "'default'").
std::optional<ColorScheme> color_scheme_from_gnome(std::string_view printed);

/// "system", "light" or "dark"; nothing for anything else.
std::optional<ThemeChoice> theme_choice_from_text(std::string_view text);
std::string_view theme_choice_text(ThemeChoice choice);

/// The theme to draw with: the user's choice, else the desktop's preference, else light.
Theme theme_for(ThemeChoice choice, ColorScheme desktop);

} // namespace vesk_ui::appearance
