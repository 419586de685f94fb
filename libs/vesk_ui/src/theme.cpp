/*
 * Holds the light and dark palettes and the small colour helpers built on them. on_surface picks
 * whichever of two theme inks reads better on a given fill, and light() and dark() fill the colour
 * slots with fixed values and default metrics. The surface and shell helpers derive card, edge,
 * marked and panel colours from a theme's palette, so changing a palette entry changes every
 * colour derived from it.
 */
#include "vesk_ui/theme.hpp"

#include "vesk_ui/scene.hpp"

namespace vesk_ui::tokens::colors {

// Orders text and surface so that dark is the one with lower luminance, then returns whichever has
// the higher contrast ratio with the fill. Because of the swap, the same code works whether the
// palette's text is darker than its surface or lighter than it.
Color Colors::on_surface(Color fill) const
{
    // The fill is judged as fully opaque whatever alpha the caller passed, so a translucent fill
    // is compared as its solid colour.
    fill.a = 255;
    Color dark = text;
    Color light = surface;
    if (paint::luminance(dark) > paint::luminance(light))
        std::swap(dark, light);
    // On equal contrast the darker ink wins.
    return paint::contrast_ratio(fill, dark) >= paint::contrast_ratio(fill, light) ? dark : light;
}

} // namespace vesk_ui::tokens::colors

namespace vesk_ui {

// Every ink (text, muted, accent, error, success, the kinds) reads at 4.5:1 or better on every
// ground (surface, panel, header, selected, and those under the hover ink); the dark theme's
// accent is light, so the ink on it is dark.
Theme Theme::light()
{
    Colors colors;
    colors.text = Color::rgb(0x1d2129);
    colors.muted = Color::rgb(0x616775);
    colors.accent = Color::rgb(0x2b62cb);
    colors.on_accent = Color::rgb(0xffffff);
    colors.hover_ink = Color::rgb(0x1d2129);
    colors.selected = Color::rgb(0xe4ecfc);
    colors.error = Color::rgb(0xbb3636);
    colors.success = Color::rgb(0x187641);
    colors.scrim = Color::rgb(0x0c0e14);
    colors.border = Color::rgb(0xdcdfe5);
    colors.separator = Color::rgb(0xe7e9ed);
    colors.surface = Color::rgb(0xffffff);
    colors.panel = Color::rgb(0xf6f7f9);
    colors.header = Color::rgb(0xfafbfc);
    colors.kind_a = Color::rgb(0x93581d);
    colors.kind_b = Color::rgb(0x227443);
    colors.kind_c = Color::rgb(0x7a50ba);
    colors.kind_d = Color::rgb(0x16708a);
    // Both themes use the same default Metrics and differ only in their colours.
    return { colors, Metrics {} };
}

Theme Theme::dark()
{
    Colors colors;
    colors.text = Color::rgb(0xe6e8ec);
    colors.muted = Color::rgb(0x9aa1ad);
    colors.accent = Color::rgb(0x759ff1);
    colors.on_accent = Color::rgb(0x0e1420);
    colors.hover_ink = Color::rgb(0xffffff);
    colors.selected = Color::rgb(0x27344d);
    colors.error = Color::rgb(0xf27d7d);
    colors.success = Color::rgb(0x3cc479);
    colors.scrim = Color::rgb(0x000000);
    colors.border = Color::rgb(0x3a3f48);
    colors.separator = Color::rgb(0x31353d);
    colors.surface = Color::rgb(0x1e2127);
    colors.panel = Color::rgb(0x24272e);
    colors.header = Color::rgb(0x2a2e35);
    colors.kind_a = Color::rgb(0xe79a4c);
    colors.kind_b = Color::rgb(0x4cbb7a);
    colors.kind_c = Color::rgb(0xaf91e9);
    colors.kind_d = Color::rgb(0x3cadcd);
    return { colors, Metrics {} };
}

} // namespace vesk_ui

namespace vesk_ui::surface {

void card(Scene& scene, Theme const& theme, Rect rect, double radius)
{
    // Draw order matters: the shadow, shifted two units down and tinted with the scrim at alpha
    // 40, goes first so the fill covers it; the outline is stroked last so it sits over the fill's
    // edge.
    scene.shadow(rect.translated(0, 2), radius, 14, paint::with_alpha(theme.colors.scrim, 40));
    scene.fill_rounded_rect(rect, radius, theme.colors.surface);
    scene.stroke_rounded_rect(rect, radius, 1, edge_outline(theme));
}

Color edge_on(Theme const& theme, Color surface_color)
{
    // Blends the ground the edge sits on with the text ink by a factor of 0.13, so the edge
    // follows its ground in either theme.
    return paint::mix(surface_color, theme.colors.text, 0.13);
}

Color edge_outline(Theme const& theme) { return theme.colors.border; }

// A faint tint of the accent over the surface, blended by a factor of 0.07.
Color marked(Theme const& theme) { return paint::mix(theme.colors.surface, theme.colors.accent, 0.07); }

} // namespace vesk_ui::surface

namespace vesk_ui::chrome::shell {

Color panel_ground(Theme const& theme) { return theme.colors.panel; }

// Panel edges use the separator slot, not the border slot that edge_outline uses.
Color panel_border(Theme const& theme) { return theme.colors.separator; }

} // namespace vesk_ui::chrome::shell
