/*
 * Reads the desktop's colour scheme from a portal number or from the printed output of GNOME
 * settings, converts theme choices to and from text, and picks the theme a choice and scheme lead
 * to.
 */
#include "vesk_ui/appearance.hpp"

namespace vesk_ui::appearance {

std::optional<ColorScheme> color_scheme_from_portal(std::uint32_t value)
{
    // Numbers up to PreferLight convert directly, which relies on ColorScheme's numbering matching
    // the numbers received; larger ones give nothing.
    if (value > std::uint32_t(ColorScheme::PreferLight))
        return std::nullopt;
    return ColorScheme(value);
}

std::optional<ColorScheme> color_scheme_from_gnome(std::string_view printed)
{
    // Printed output such as "'prefer-dark'\n" loses its trailing newline and then its quotes
    // before comparison.
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == ' '))
        printed.remove_suffix(1);
    if (printed.size() >= 2 && printed.front() == '\'' && printed.back() == '\'')
        printed = printed.substr(1, printed.size() - 2);
    if (printed == "prefer-dark")
        return ColorScheme::PreferDark;
    if (printed == "prefer-light")
        return ColorScheme::PreferLight;
    if (printed == "default")
        return ColorScheme::NoPreference;
    return std::nullopt;
}

std::optional<ThemeChoice> theme_choice_from_text(std::string_view text)
{
    if (text == "system")
        return ThemeChoice::System;
    if (text == "light")
        return ThemeChoice::Light;
    if (text == "dark")
        return ThemeChoice::Dark;
    return std::nullopt;
}

std::string_view theme_choice_text(ThemeChoice choice)
{
    // A value outside the enum falls through to "system".
    switch (choice) {
    case ThemeChoice::System:
        return "system";
    case ThemeChoice::Light:
        return "light";
    case ThemeChoice::Dark:
        return "dark";
    }
    return "system";
}

Theme theme_for(ThemeChoice choice, ColorScheme desktop)
{
    switch (choice) {
    case ThemeChoice::Light:
        return Theme::light();
    case ThemeChoice::Dark:
        return Theme::dark();
    case ThemeChoice::System:
        break;
    }
    // Only a desktop that prefers dark gives the dark theme; no preference and prefers light both
    // give light.
    return desktop == ColorScheme::PreferDark ? Theme::dark() : Theme::light();
}

} // namespace vesk_ui::appearance
