#pragma once

#include <string_view>

#include "vesk_ui/geometry.hpp"

namespace vesk_ui {

class Scene;
class TextRenderer;
struct Theme;

enum class ButtonStyle : unsigned char {
    Normal,
    Emphasised, ///< the accent-filled main action
    Danger,     ///< an emphasised action that destroys something
    Quiet,      ///< no fill until hovered
};

/// How a button looks this frame.
struct ButtonLook {
    ButtonStyle style = ButtonStyle::Normal;
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
    double text_size = 12;
    double radius = 6;
    /// Not clickable now: a muted label, and no hover or pressed fill.
    bool disabled = false;
    /// A fainter text at the right end, such as the shortcut; the label then sits at the left.
    std::string_view hint {};
};

/// How a button is painted; `CommandButton` is the kept widget that owns its state.
struct Button {
    /// Paints a button in `rect` with `label` centred on it.
    static void paint(
        Scene& scene, TextRenderer const& text, Theme const& theme, Rect rect, std::string_view label, ButtonLook look);
    /// The width that shows `label` (and the look's hint) with the usual padding.
    static double natural_width(TextRenderer const& text, std::string_view label, ButtonLook const& look);
};

} // namespace vesk_ui
