#pragma once

#include <string>
#include <vector>

#include "vesk_ui/widget.hpp"

namespace vesk_ui {

/// A centred message for a view with nothing to show yet: a title, a text and one action.
///
/// Activating the action (click, Enter or Space while focused, or the control action of its id)
/// raises a control invocation of the action id for the root and sets the activated flag.
class EmptyState : public Widget {
public:
    EmptyState(std::string title, std::string text, std::string action_label, std::string action_id);

    std::string_view type_name() const override { return "vesk_ui::EmptyState"; }
    void apply_layout(Context& context, Rect rect) override;
    void draw(DrawContext& context) override;
    CursorShape cursor_shape(Point position) const override;
    std::optional<AccessNode> accessibility() const override;
    bool perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value) override;
    std::optional<ControlInvocation> take_control_invocation() override;
    bool is_focusable() const override { return true; }

    /// True once after the action was activated.
    bool take_activated();
    Rect action_rect() const { return m_action_rect; }

protected:
    bool on_pointer_move(Context& context, PointerMove const& event) override;
    bool on_pointer_press(Context& context, PointerPress const& event) override;
    bool on_key_press(Context& context, KeyPress const& event) override;
    bool on_focus_in(Context& context) override;
    bool on_focus_out(Context& context) override;

private:
    void raise_activation();

    std::string m_title;
    std::string m_text;
    std::string m_action_label;
    std::string m_action_id;
    std::vector<std::string> m_text_lines;
    Rect m_title_rect;
    Rect m_text_rect;
    Rect m_action_rect;
    bool m_hovered = false;
    bool m_focused = false;
    bool m_activated = false;
    bool m_invocation_raised = false;
};

} // namespace vesk_ui
