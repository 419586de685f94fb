// The code editor's input: pointer, wheel, keys and input methods.
#include "text_commands.hpp"
#include "vesk_ui/code_editor.hpp"
#include "vesk_ui/editing/motion.hpp"

namespace vesk_ui::widget::code_editor {

using namespace editing;

namespace {

bool is_vertical(EditCommand const& command)
{
    auto const* move = std::get_if<command::Move>(&command);
    return move && !is_textual(move->motion);
}

} // namespace

CommandSurface CodeEditor::command_surface()
{
    return { [this](Motion motion, std::size_t head) { return vertical_target(motion, head); }, false };
}

void CodeEditor::take_focus(Context& context)
{
    set_focused(true);
    context.set_focus(*this);
}

bool CodeEditor::on_pointer_press(Context& context, PointerPress const& event)
{
    if (!rect().contains(event.position))
        return false;
    ensure_layout(context.text());
    std::size_t const offset = offset_at(event.position);
    if (event.button == PointerButton::Middle) {
        take_focus(context);
        std::string const pasted = clean_text(context.primary_selection_text(), false);
        m_session.select(Selection::caret(offset));
        if (!pasted.empty())
            m_session.replace_selection(pasted, EditKind::Other);
        m_session.close_run();
        context.request_frame();
        return true;
    }
    if (event.button != PointerButton::Left)
        return false;
    take_focus(context);
    m_preferred_x.reset();
    SelectUnit const unit = unit_for_clicks(m_clicks.count(context.now(), event));
    if (unit == SelectUnit::Character && event.modifiers.shift) {
        m_session.select({ m_session.selection().anchor, offset });
        m_drag = SelectionDrag { unit, Selection::caret(m_session.selection().anchor) };
    } else {
        Selection const selected = unit_at(m_session.text(), offset, unit);
        m_session.select(selected);
        m_drag = SelectionDrag { unit, selected };
    }
    context.request_frame();
    return true;
}

bool CodeEditor::on_pointer_move(Context& context, PointerMove const& event)
{
    if (!m_drag)
        return false;
    m_session.select(m_drag->to(m_session.text(), offset_at(event.position)));
    scroll_caret_into_view();
    context.request_frame();
    return true;
}

bool CodeEditor::on_pointer_release(Context& context, PointerRelease const& event)
{
    if (!m_drag || event.button != PointerButton::Left)
        return false;
    m_drag.reset();
    if (!m_session.selection().is_empty())
        context.set_primary_selection(std::string(m_session.selected_text()));
    return true;
}

bool CodeEditor::on_wheel(Context& context, Wheel const& event)
{
    if (!rect().contains(event.position) || !m_layout.is_ready())
        return false;
    double const before = m_scroll;
    scroll_to(m_scroll - event.delta_y * WHEEL_LINES * m_line_height);
    if (m_scroll == before)
        return false;
    context.request_frame();
    return true;
}

bool CodeEditor::on_key_press(Context& context, KeyPress const& event)
{
    if (!m_focused)
        return false;
    ensure_layout(context.text());
    CommandSurface const surface = command_surface();
    bool handled = false;
    if (auto const command = command_for_key(event)) {
        handled = run_command(m_session, *command, context, surface);
        if (handled && !is_vertical(*command))
            m_preferred_x.reset();
    } else if (types_text(event)) {
        type_text(m_session, event.text, surface);
        m_preferred_x.reset();
        handled = true;
    }
    if (handled) {
        scroll_caret_into_view();
        context.request_frame();
    }
    return handled;
}

bool CodeEditor::on_text_commit(Context& context, TextCommit const& event)
{
    if (!m_focused)
        return false;
    m_preedit.clear();
    type_text(m_session, event.text, command_surface());
    m_preferred_x.reset();
    scroll_caret_into_view();
    context.request_frame();
    return true;
}

bool CodeEditor::on_preedit(Context& context, Preedit const& event)
{
    if (!m_focused)
        return false;
    m_preedit = event.text;
    m_preedit_cursor = std::min(event.cursor, m_preedit.size());
    context.request_frame();
    return true;
}

bool CodeEditor::on_focus_in(Context&)
{
    set_focused(true);
    return true;
}

bool CodeEditor::on_focus_out(Context&)
{
    set_focused(false);
    return true;
}

} // namespace vesk_ui::widget::code_editor
