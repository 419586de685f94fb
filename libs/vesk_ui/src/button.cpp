/*
 * Paints a button from its style and state. The colours come from the theme; then come a rounded
 * fill, an outline when its alpha is nonzero, a focus ring and an optional right-aligned hint.
 * Last is the label, centred, or left-aligned when there is a hint, and elided to the room left.
 * natural_width mirrors this layout to size a button for its label.
 */
#include "vesk_ui/button.hpp"

#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui {

namespace {

constexpr double HINT_PADDING = 14;
constexpr std::uint8_t HINT_ALPHA = 170;

struct ButtonColors {
    Color fill;
    Color outline;
    Color label;
};

ButtonColors button_colors(Colors const& colors, ButtonLook look)
{
    // A disabled quiet button has a transparent fill and outline, so only its muted label shows.
    if (look.disabled && look.style == ButtonStyle::Quiet)
        return { paint::with_alpha(colors.surface, 0), paint::with_alpha(colors.border, 0), colors.muted };
    if (look.disabled)
        return { colors.surface, colors.border, colors.muted };
    bool const lit = look.hovered || look.pressed;
    switch (look.style) {
    case ButtonStyle::Emphasised:
    case ButtonStyle::Danger: {
        Color const base = look.style == ButtonStyle::Danger ? colors.error : colors.accent;
        Color const fill = look.pressed ? paint::mix(base, colors.scrim, 0.18)
            : lit                       ? paint::mix(base, colors.scrim, 0.1)
                                        : base;
        // The outline matches the fill, so the stroke adds no separate border.
        return { fill, fill, colors.on_accent };
    }
    case ButtonStyle::Quiet:
        // A quiet button shows ink only when lit, at alpha 28 when pressed and 16 when hovered;
        // its zero-alpha outline means paint draws no stroke.
        return { lit ? paint::with_alpha(colors.hover_ink, look.pressed ? 28 : 16) : paint::with_alpha(colors.surface, 0),
            paint::with_alpha(colors.border, 0), colors.text };
    case ButtonStyle::Normal:
        break;
    }
    Color const fill = look.pressed ? paint::mix(colors.surface, colors.hover_ink, 0.1)
        : lit                       ? paint::mix(colors.surface, colors.hover_ink, 0.05)
                                    : colors.surface;
    return { fill, colors.border, colors.text };
}

} // namespace

double Button::natural_width(TextRenderer const& text, std::string_view label, ButtonLook const& look)
{
    Font const font = look.style == ButtonStyle::Normal || look.style == ButtonStyle::Quiet ? Font::Ui : Font::UiStrong;
    // Adds 10 px on each side of the label. A hint adds its width at text size minus one, plus 2 ×
    // 14 − 20 + 16. Example: a label of 60 and a hint of 30 give 80 + 30 + 24 = 134.
    double width = text.measure(label, look.text_size, font).width + 2 * 10;
    if (!look.hint.empty())
        width += text.measure(look.hint, look.text_size - 1).width + 2 * HINT_PADDING - 20 + 16;
    return width;
}

void Button::paint(
    Scene& scene, TextRenderer const& text, Theme const& theme, Rect rect, std::string_view label, ButtonLook look)
{
    ButtonColors const colors = button_colors(theme.colors, look);
    // The radius is capped at half the height, so a large radius gives a pill shape.
    double const radius = std::min(look.radius, rect.height() / 2);
    scene.fill_rounded_rect(rect, radius, colors.fill);
    if (colors.outline.a > 0)
        scene.stroke_rounded_rect(rect, radius, 1, colors.outline);
    if (look.focused)
        scene.stroke_rounded_rect(rect.grown(2, 2), radius + 2, 2, paint::with_alpha(theme.colors.accent, 150));
    Font const font = look.style == ButtonStyle::Normal || look.style == ButtonStyle::Quiet ? Font::Ui : Font::UiStrong;
    TextSize const size = text.measure(label, look.text_size, font);
    double padding = 8;
    // The label is centred but never closer than 8 px to the left edge: a 90 px label in a 100 px
    // button starting at 0 starts at 8, not 5.
    double left = std::max(rect.left + padding, rect.center().x - size.width / 2);
    if (!look.hint.empty()) {
        padding = HINT_PADDING;
        TextSize const hint = text.measure(look.hint, look.text_size - 1);
        text.draw_text(scene, look.hint, look.text_size - 1, paint::with_alpha(colors.label, HINT_ALPHA),
            { rect.right - padding - hint.width, rect.center().y - hint.height / 2 });
        left = rect.left + padding;
    }
    Point const origin { left, rect.center().y - size.height / 2 };
    // The label is elided so that it ends padding away from the right edge.
    text.draw_text(scene, label, look.text_size, colors.label, origin, rect.right - padding - left, font);
}

} // namespace vesk_ui
