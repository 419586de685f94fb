// The code editor's own input: what its rows and scrolling decide.
#include "text_commands.hpp"
#include "vesk_ui/code_editor.hpp"

namespace vesk_ui::widget::code_editor {

using namespace editing;

CommandSurface CodeEditor::command_surface()
{
    // Gives the shared text commands this editor's vertical motion, which moves by wrapped rows
    // rather than by lines.
    return { [this](Motion motion, std::size_t head) { return vertical_target(motion, head); }, false };
}

void CodeEditor::after_input(Context&, bool moved_vertically)
{
    // Up and Down keep aiming at the column they started from; anything else forgets it.
    if (!moved_vertically)
        m_preferred_x.reset();
    scroll_caret_into_view();
}

std::size_t CodeEditor::vertical_target(Motion motion, std::size_t head)
{
    CaretPlace const place = m_layout.place_of(m_session.buffer(), head);
    // The first vertical move records the caret's x; later moves reuse it until after_input clears
    // it.
    if (!m_preferred_x)
        m_preferred_x = place.x;
    // A page is the number of visible rows minus one, at least 1. For example, a 200 px view with
    // 20 px rows gives 9.
    long const page = std::max(1L, long(viewport_height() / m_line_height) - 1);
    long step = 1;
    switch (motion) {
    case Motion::Up: step = -1; break;
    case Motion::PageUp: step = -page; break;
    case Motion::PageDown: step = page; break;
    default: break;
    }
    long const row = long(place.row) + step;
    // Moving past the first row goes to the start of the text; moving past the last row goes to
    // the end.
    if (row < 0)
        return 0;
    if (row >= long(m_layout.row_count()))
        return text().size();
    // Paging scrolls by the same number of rows, so the caret keeps its place in the view.
    if (motion == Motion::PageUp || motion == Motion::PageDown)
        scroll_to(m_scroll + double(step) * m_line_height);
    return m_layout.offset_in_row(m_session.buffer(), std::size_t(row), *m_preferred_x);
}

bool CodeEditor::on_wheel(Context& context, Wheel const& event)
{
    if (!rect().contains(event.position) || !m_layout.is_ready())
        return false;
    double const before = m_scroll;
    // A positive delta_y scrolls up by WHEEL_LINES rows per unit. If the clamped scroll does not
    // change, the event is left unhandled.
    scroll_to(m_scroll - event.delta_y * WHEEL_LINES * m_line_height);
    if (m_scroll == before)
        return false;
    context.request_frame();
    return true;
}

} // namespace vesk_ui::widget::code_editor
