#pragma once

#include <string>

#include "vesk_ui/button.hpp"
#include "vesk_ui/command.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui {

/// A button kept as a widget, showing one command: it owns its rectangle and its hover and
/// pressed state; its label, shortcut hint, enabled look and accessibility node come from the
/// command. A press and release over it runs the command; its holder hands it every pointer
/// release, so that a press released away from it is taken back. UI thread only; the commands
/// must outlive it.
class CommandButton : public Widget {
public:
    struct Style {
        ButtonStyle style = ButtonStyle::Normal;
        double text_size = 12;
        /// Writes the command's shortcut at the button's right end.
        bool shows_shortcut = false;
        /// The label drawn when it differs from the command's ("▶  Run" for "Run query").
        std::string label;
        /// Never narrower than this.
        double min_width = 0;
    };

    CommandButton(Commands const& commands, std::string command_id, Style style);

    /// Places the button; an empty rectangle hides it.
    void place(Rect rect);
    /// The width its label and hint need, at least the style's least width.
    double natural_width(TextRenderer const& text) const;
    bool is_enabled() const { return !m_commands.unavailable(m_id); }
    bool is_pressed() const { return m_pressed; }
    std::string const& command_id() const { return m_id; }

    std::string_view type_name() const override { return "vesk_ui::CommandButton"; }
    void draw(DrawContext& context) override;
    CursorShape cursor_shape(Point position) const override;
    std::optional<AccessNode> accessibility() const override;

protected:
    bool on_pointer_move(Context& context, PointerMove const& move) override;
    bool on_pointer_press(Context& context, PointerPress const& press) override;
    bool on_pointer_release(Context& context, PointerRelease const& release) override;

private:
    ButtonLook look() const;
    std::string_view label() const;

    Commands const& m_commands;
    std::string m_id;
    Style m_style;
    std::string m_hint;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace vesk_ui
