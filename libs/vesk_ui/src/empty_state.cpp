/*
 * A placeholder widget showing a centred title, a wrapped paragraph and one emphasised button.
 * apply_layout picks the column width, wraps the text and stores the three rectangles that draw,
 * cursor_shape, the pointer handlers and accessibility reuse, so it must run before them. A press
 * on the button or Enter or Space raises an invocation, handed out once by
 * take_control_invocation; the matching semantic action sets the activated flag, which
 * take_activated reads and resets.
 */
#include "vesk_ui/empty_state.hpp"

#include <algorithm>
#include <utility>

#include "vesk_ui/button.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui {

namespace {

constexpr double TITLE_SIZE = 18;
constexpr double TEXT_SIZE = 13;
constexpr double LINE_SPACING = 1.4;
constexpr double MAX_COLUMN = 420;
constexpr double BUTTON_HEIGHT = 32;
constexpr double GAP_UNDER_TITLE = 8;
constexpr double GAP_OVER_ACTION = 20;

// Both action kinds count as pressing the button.
bool is_activation(ActionValue const& value)
{
    return value.kind == ActionKind::Activate || value.kind == ActionKind::Click;
}

} // namespace

EmptyState::EmptyState(std::string title, std::string text, std::string action_label, std::string action_id)
    : m_title(std::move(title))
    , m_text(std::move(text))
    , m_action_label(std::move(action_label))
    , m_action_id(std::move(action_id))
{
}

void EmptyState::apply_layout(Context& context, Rect rect)
{
    set_rect(rect);
    TextRenderer const& text = context.text();
    // Leaves 24 on each side, capped at MAX_COLUMN and never negative: width 300 gives 252, width
    // 1000 gives 420, width 30 gives 0.
    double const column = std::max(0.0, std::min(rect.width() - 48, MAX_COLUMN));
    // The wrapped lines are kept so draw paints exactly what was measured here.
    m_text_lines = text.wrap(m_text, TEXT_SIZE, column);
    double const title_height = text.measure(m_title, TITLE_SIZE, Font::UiStrong).height;
    double const line_height = text.line_metrics(TEXT_SIZE).height * LINE_SPACING;
    double const text_height = line_height * double(m_text_lines.size());
    double const total = title_height + GAP_UNDER_TITLE + text_height + GAP_OVER_ACTION + BUTTON_HEIGHT;
    // Sit a little above the middle, where the eye expects a message.
    double const top = rect.top + std::max(0.0, (rect.height() - total) * 0.42);
    double const left = rect.center().x - column / 2;
    m_title_rect = { left, top, left + column, top + title_height };
    m_text_rect = { left, m_title_rect.bottom + GAP_UNDER_TITLE, left + column,
        m_title_rect.bottom + GAP_UNDER_TITLE + text_height };
    double const button_width
        = std::max(140.0, text.measure(m_action_label, 12.5, Font::UiStrong).width + 36);
    double const button_top = m_text_rect.bottom + GAP_OVER_ACTION;
    // Centred under the paragraph, independent of the column.
    m_action_rect = { rect.center().x - button_width / 2, button_top, rect.center().x + button_width / 2,
        button_top + BUTTON_HEIGHT };
}

void EmptyState::draw(DrawContext& context)
{
    TextRenderer const& text = context.text;
    Colors const& colors = context.theme.colors;
    // The title is centred by its measured width inside the title rectangle.
    double const title_width = text.measure(m_title, TITLE_SIZE, Font::UiStrong).width;
    text.draw_text(context.scene, m_title, TITLE_SIZE, colors.text,
        { m_title_rect.center().x - title_width / 2, m_title_rect.top }, m_title_rect.width(), Font::UiStrong);
    double const line_height = text.line_metrics(TEXT_SIZE).height * LINE_SPACING;
    double y = m_text_rect.top;
    for (auto const& line : m_text_lines) {
        double const width = text.measure(line, TEXT_SIZE).width;
        // Each wrapped line is centred on its own.
        text.draw_text(context.scene, line, TEXT_SIZE, colors.muted, { m_text_rect.center().x - width / 2, y });
        y += line_height;
    }
    // Hover and focus come from the pointer and focus handlers below.
    Button::paint(context.scene, text, context.theme, m_action_rect, m_action_label,
        { ButtonStyle::Emphasised, m_hovered, false, m_focused, 12.5, 6 });
}

CursorShape EmptyState::cursor_shape(Point position) const
{
    // Only the button shows the pointer cursor.
    return m_action_rect.contains(position) ? CursorShape::Pointer : CursorShape::Default;
}

// A group labelled with the title and described by the text, holding one button node whose action
// id routes assistive activation back to perform_semantic_action.
std::optional<AccessNode> EmptyState::accessibility() const
{
    AccessNode action;
    action.action_id = m_action_id;
    action.role = AccessRole::Button;
    action.label = m_action_label;
    action.rect = m_action_rect;
    action.states.focusable = true;
    action.states.focused = m_focused;
    AccessNode group;
    group.role = AccessRole::Group;
    group.label = m_title;
    group.description = m_text;
    group.rect = rect();
    return std::move(group).with_children({ std::move(action) });
}

bool EmptyState::perform_semantic_action(Context&, std::string_view control_id, ActionValue const& value)
{
    // Other ids and action kinds other than Activate and Click are left to other widgets.
    if (control_id != m_action_id || !is_activation(value))
        return false;
    m_activated = true;
    return true;
}

std::optional<ControlInvocation> EmptyState::take_control_invocation()
{
    // Each raise is handed out once.
    if (!m_invocation_raised)
        return std::nullopt;
    m_invocation_raised = false;
    return ControlInvocation { m_action_id, { ActionKind::Activate, {} } };
}

bool EmptyState::take_activated() { return std::exchange(m_activated, false); }

void EmptyState::raise_activation() { m_invocation_raised = true; }

bool EmptyState::on_pointer_move(Context& context, PointerMove const& event)
{
    bool const hovered = m_action_rect.contains(event.position);
    // A repaint is asked for only when the hover state flips.
    if (hovered != m_hovered)
        context.request_frame();
    m_hovered = hovered;
    // Pointer moves are never consumed, so others still see them.
    return false;
}

bool EmptyState::on_pointer_press(Context& context, PointerPress const& event)
{
    // Only a left press inside the button counts; it takes focus before raising.
    if (event.button != PointerButton::Left || !m_action_rect.contains(event.position))
        return false;
    context.set_focus(*this);
    raise_activation();
    return true;
}

bool EmptyState::on_key_press(Context&, KeyPress const& event)
{
    // Checks no position, only the key.
    if (event.key != Key::Enter && event.key != Key::Space)
        return false;
    raise_activation();
    return true;
}

bool EmptyState::on_focus_in(Context&)
{
    m_focused = true;
    return true;
}

bool EmptyState::on_focus_out(Context&)
{
    m_focused = false;
    return true;
}

} // namespace vesk_ui
