#pragma once

#include "vesk_ui/color.hpp"
#include "vesk_ui/geometry.hpp"

namespace vesk_ui {
class Scene;
}

namespace vesk_ui::tokens::colors {

/// The named colours views draw with. Hover ink and the scrim are meant to be used at low alpha.
struct Colors {
    Color text;
    Color muted;
    Color accent;
    Color on_accent;
    Color hover_ink;
    Color selected;
    Color error;
    Color success;
    Color scrim;
    Color border;
    Color separator;
    Color surface;
    Color panel;
    Color header;
    Color kind_a;
    Color kind_b;
    Color kind_c;
    Color kind_d;

    /// Whichever of the text colour and the surface colour reads better on `fill` (alpha ignored).
    Color on_surface(Color fill) const;
};

} // namespace vesk_ui::tokens::colors

namespace vesk_ui {

using tokens::colors::Colors;

/// Sizes the views share, in logical pixels.
struct Metrics {
    /// Padding inside controls and between a control's parts.
    double control_spacing = 6;
    /// Side of the square badges that carry a one-character mark.
    float badge_size = 16;
    /// Vertical gap between a form's sections.
    float section_gap = 12;
    /// Corner radius of buttons and inputs.
    double control_radius = 6;
};

/// The colours and metrics of one appearance.
struct Theme {
    Colors colors;
    Metrics metrics;

    static Theme light();
    static Theme dark();
};

} // namespace vesk_ui

namespace vesk_ui::surface {

/// A raised card: soft shadow, surface fill, outline.
void card(Scene& scene, Theme const& theme, Rect rect, double radius);
/// The hairline colour that separates regions drawn on `surface_color`.
Color edge_on(Theme const& theme, Color surface_color);
/// The outline colour of cards, inputs and panels.
Color edge_outline(Theme const& theme);
/// The soft ground under a marked range of text.
Color marked(Theme const& theme);

} // namespace vesk_ui::surface

namespace vesk_ui::chrome::shell {

/// The ground colour of side panels.
Color panel_ground(Theme const& theme);
/// The border between a side panel and the content.
Color panel_border(Theme const& theme);

} // namespace vesk_ui::chrome::shell
