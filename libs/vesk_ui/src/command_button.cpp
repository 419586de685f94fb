/*
 * A button bound to a command by id. Its label, pressed look, enabled state and accessibility data
 * are looked up in the shared Commands each time they are needed. A left press followed by a
 * release inside the button runs the command. The shortcut hint is worked out once, at
 * construction.
 */
#include "vesk_ui/command_button.hpp"

#include <algorithm>
#include <utility>

namespace vesk_ui {

CommandButton::CommandButton(Commands const& commands, std::string command_id, Style style)
    : m_commands(commands)
    , m_id(std::move(command_id))
    , m_style(std::move(style))
{
    Command const* command = m_commands.find(m_id);
    // Computed once: a command or shortcut added later does not appear in the hint.
    if (m_style.shows_shortcut && command && command->shortcut)
        m_hint = shortcut_label(*command->shortcut);
}

void CommandButton::place(Rect rect)
{
    set_rect(rect);
    // An emptied rect drops hover and press, so a hidden button keeps no stale state.
    if (rect.is_empty())
        m_hovered = m_pressed = false;
}

std::string_view CommandButton::label() const
{
    // A label given in the style wins; otherwise the command's label is used, and the raw id if
    // there is no such command.
    if (!m_style.label.empty())
        return m_style.label;
    Command const* command = m_commands.find(m_id);
    return command ? std::string_view(command->label) : std::string_view(m_id);
}

ButtonLook CommandButton::look() const
{
    bool const enabled = is_enabled();
    ButtonLook look;
    look.style = m_style.style;
    look.text_size = m_style.text_size;
    look.hovered = enabled && m_hovered;
    Command const* command = m_commands.find(m_id);
    // A command that reports itself expanded also draws the button pressed.
    look.pressed = enabled && (m_pressed || (command && command->expanded && command->expanded()));
    look.disabled = !enabled;
    look.hint = m_hint;
    return look;
}

double CommandButton::natural_width(TextRenderer const& text) const
{
    // Never narrower than the style's minimum width.
    return std::max(Button::natural_width(text, label(), look()), m_style.min_width);
}

void CommandButton::draw(DrawContext& context)
{
    if (!rect().is_empty())
        Button::paint(context.scene, context.text, context.theme, rect(), label(), look());
}

CursorShape CommandButton::cursor_shape(Point position) const
{
    return rect().contains(position) && is_enabled() ? CursorShape::Pointer : CursorShape::Default;
}

std::optional<AccessNode> CommandButton::accessibility() const
{
    // A button with no area is not exposed to accessibility.
    if (rect().is_empty())
        return std::nullopt;
    Command const* command = m_commands.find(m_id);
    AccessNode node;
    node.role = AccessRole::Button;
    node.label = command ? command->label : m_id;
    node.action_id = m_id;
    node.rect = rect();
    auto const why = m_commands.unavailable(m_id);
    // Disabled exactly when the command gives a reason; that reason is preferred over the shortcut
    // as the description.
    node.states.disabled = why.has_value();
    if (command && command->expanded)
        node.states.expanded = command->expanded();
    if (why)
        node.description = *why;
    else if (command && command->shortcut)
        node.description = "Shortcut: " + shortcut_description(*command->shortcut);
    return node;
}

bool CommandButton::on_pointer_move(Context& context, PointerMove const& move)
{
    bool const hovered = rect().contains(move.position);
    // A frame is requested only when hover changes. Returning false lets other widgets see the
    // move too.
    if (hovered != m_hovered)
        context.request_frame();
    m_hovered = hovered;
    return false;
}

bool CommandButton::on_pointer_press(Context& context, PointerPress const& press)
{
    if (press.button != PointerButton::Left || !rect().contains(press.position))
        return false;
    // A disabled button takes the press and does nothing.
    m_pressed = is_enabled();
    context.request_frame();
    return true;
}

bool CommandButton::on_pointer_release(Context& context, PointerRelease const& release)
{
    // Only a release that follows this button's own press is taken, and the exchange clears the
    // press either way.
    if (!std::exchange(m_pressed, false))
        return false;
    context.request_frame();
    // Released away from the button: the press is taken back.
    if (rect().contains(release.position))
        m_commands.run(context, m_id);
    return true;
}

} // namespace vesk_ui
