/*
 * Shared base for text-editing widgets: it holds the EditSession, focus, IME composing text and
 * any pointer drag, and turns pointer, key, IME and accessibility input into session changes. Keys
 * become editing commands run through run_command, or typed text through type_text, with the
 * widget's command_surface deciding single-line and masked behaviour. After each change
 * after_input runs and a frame is requested; TextInput supplies offset_at, caret_rect and
 * after_input. Losing focus ends the edit run and drops composing text and drag, and masked text
 * is kept out of accessibility, text review and the primary selection.
 */
#include "vesk_ui/text_widget.hpp"

#include <charconv>

#include "text_commands.hpp"
#include "vesk_ui/editing/motion.hpp"

namespace vesk_ui {

using namespace editing;

namespace {

bool is_vertical(EditCommand const& command)
{
    // Any Move whose motion is not textual counts as vertical; the flag is passed on to
    // after_input.
    auto const* move = std::get_if<command::Move>(&command);
    return move && !is_textual(move->motion);
}

} // namespace

TextWidget::TextWidget(std::string id, std::string text)
    : m_session(std::move(text))
    , m_id(std::move(id))
{
}

TextWidget::~TextWidget() = default;

void TextWidget::set_focused(bool focused)
{
    // Runs focus_changed only on a real change, so derived handlers never see the same state
    // twice.
    if (focused != m_focused)
        focus_changed(focused);
}

void TextWidget::focus_changed(bool focused)
{
    m_focused = focused;
    if (!focused) {
        // Ends the current edit run and drops composing text and any drag, so regaining focus
        // starts afresh.
        m_session.close_run();
        m_preedit.clear();
        m_drag.reset();
    }
}

void TextWidget::take_focus(Context& context)
{
    set_focused(true);
    context.set_focus(*this);
}

// ---- What the toolkit asks

CursorShape TextWidget::cursor_shape(Point position) const
{
    return rect().contains(position) ? CursorShape::Text : CursorShape::Default;
}

std::optional<Rect> TextWidget::ime_cursor_rect() const
{
    if (!m_focused)
        return std::nullopt;
    return caret_rect();
}

std::optional<AccessNode> TextWidget::accessibility() const
{
    AccessNode node;
    node.id = m_id;
    node.role = AccessRole::TextInput;
    node.label = m_label;
    // Masked text is left out of the node's value and the node is marked protected.
    if (!conceals_text())
        node.value = m_session.text();
    node.rect = rect();
    node.states.focusable = true;
    node.states.focused = m_focused;
    node.states.is_protected = conceals_text();
    return node;
}

bool TextWidget::perform_action(Context& context, ActionValue const& value)
{
    switch (value.kind) {
    case ActionKind::SetText:
        set_text(value.text);
        return true;
    case ActionKind::Activate:
    case ActionKind::Click:
        take_focus(context);
        return true;
    default:
        return false;
    }
}

bool TextWidget::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    // Acts only on actions aimed at this widget's id.
    return control_id == m_id && perform_action(context, value);
}

std::optional<TextReview> TextWidget::text_review() const
{
    if (conceals_text())
        return std::nullopt;
    return TextReview { m_session.text(), m_session.selection().start(), m_session.selection().end() };
}

std::string TextWidget::write_state(std::span<std::size_t const> values)
{
    std::string state;
    for (std::size_t const value : values)
        state += (state.empty() ? "" : " ") + std::to_string(value);
    return state;
}

bool TextWidget::read_state(std::string_view state, std::span<std::size_t> values)
{
    // Parses into a scratch vector so a failure leaves `values` untouched. Leading spaces are
    // skipped and trailing text ignored: "3 7" gives 3 and 7, while "3" fails on its missing
    // second number.
    std::vector<std::size_t> read(values.size());
    char const* at = state.data();
    char const* const end = state.data() + state.size();
    for (std::size_t& value : read) {
        while (at < end && *at == ' ')
            ++at;
        auto const [next, error] = std::from_chars(at, end, value);
        if (error != std::errc())
            return false;
        at = next;
    }
    std::ranges::copy(read, values.begin());
    return true;
}

// ---- Input

bool TextWidget::on_pointer_press(Context& context, PointerPress const& event)
{
    bool const middle = event.button == PointerButton::Middle;
    // Only left and middle presses inside the widget are taken.
    if (!rect().contains(event.position) || (!middle && event.button != PointerButton::Left))
        return false;
    std::size_t const offset = offset_at(context, event.position);
    take_focus(context);
    if (middle) {
        // X11's primary selection: what was last selected anywhere goes where the button is.
        m_session.select(Selection::caret(offset));
        paste_text(m_session, context.primary_selection_text(), command_surface());
    } else {
        // The click count picks the unit, and a masked text's word becomes the whole text.
        SelectUnit unit = unit_for_clicks(m_clicks.count(context.now(), event));
        if (conceals_text() && unit == SelectUnit::Word)
            unit = SelectUnit::Line; // no words to tell apart: the whole text
        // Shift extends from the existing anchor only for a single click.
        bool const extends = event.modifiers.shift && unit == SelectUnit::Character;
        Selection const pressed
            = extends ? Selection { m_session.selection().anchor, offset } : unit_at(m_session.text(), offset, unit);
        m_session.select(pressed);
        // A character drag is anchored at the pressed point; a word or line drag keeps the whole
        // pressed unit as its base.
        m_drag = SelectionDrag { unit, unit == SelectUnit::Character ? Selection::caret(pressed.anchor) : pressed };
    }
    after_input(context, false);
    context.request_frame();
    return true;
}

bool TextWidget::on_pointer_move(Context& context, PointerMove const& event)
{
    if (!m_drag)
        return false;
    // Each move reselects from the drag's base to the unit at the pointer.
    m_session.select(m_drag->to(m_session.text(), offset_at(context, event.position)));
    after_input(context, false);
    context.request_frame();
    return true;
}

bool TextWidget::on_pointer_release(Context& context, PointerRelease const& event)
{
    if (!m_drag || event.button != PointerButton::Left)
        return false;
    m_drag.reset();
    // Releasing the left button offers a non-empty, unmasked selection as the primary selection.
    if (!conceals_text() && !m_session.selection().is_empty())
        context.set_primary_selection(std::string(m_session.selected_text()));
    return true;
}

bool TextWidget::on_key_press(Context& context, KeyPress const& event)
{
    if (!m_focused)
        return false;
    bool handled = false;
    bool vertical = false;
    if (auto const command = command_for_key(event)) {
        handled = run_command(m_session, *command, context, command_surface());
        vertical = is_vertical(*command);
    } else if (types_text(event)) {
        type_text(m_session, event.text, command_surface());
        handled = true;
    }
    if (handled) {
        // after_input and a frame request follow only handled keys.
        after_input(context, vertical);
        context.request_frame();
    }
    return handled;
}

bool TextWidget::on_text_commit(Context& context, TextCommit const& event)
{
    if (!m_focused)
        return false;
    // A commit ends composing: the preedit is dropped and the committed text is typed over the
    // selection.
    m_preedit.clear();
    type_text(m_session, event.text, command_surface());
    after_input(context, false);
    context.request_frame();
    return true;
}

bool TextWidget::on_preedit(Context& context, Preedit const& event)
{
    if (!m_focused)
        return false;
    // A locked session takes the event but keeps the current composing text.
    if (m_session.is_locked())
        return true;
    m_preedit = event.text;
    // The IME cursor is clamped to the preedit's byte length.
    m_preedit_cursor = std::min(event.cursor, m_preedit.size());
    context.request_frame();
    return true;
}

bool TextWidget::on_focus_in(Context&)
{
    set_focused(true);
    return true;
}

bool TextWidget::on_focus_out(Context&)
{
    set_focused(false);
    return true;
}

} // namespace vesk_ui
