/*
 * Holds a text buffer, its selection and an undo history, and every change to the text goes
 * through `apply`, so the listener sees each edit tagged Local or Remote. Local replacements
 * record their removed text and their before and after selections as undo history. Undo and redo
 * replay those recorded edits. Remote edits shift the selection and the history instead of being
 * recorded. While the session is locked, local edits, undo and redo are refused, but remote edits
 * still apply.
 */
#include "vesk_ui/editing/edit_session.hpp"

#include <ranges>

#include "vesk_ui/editing/text_changes.hpp"
#include "vesk_ui/editing/utf8.hpp"

namespace vesk_ui::editing {

EditSession::EditSession(std::string text)
    : m_buffer(std::move(text))
    , m_selection(Selection::caret(m_buffer.size()))
{
}

std::string_view EditSession::selected_text() const
{
    return std::string_view(m_buffer.text()).substr(m_selection.start(), m_selection.end() - m_selection.start());
}

void EditSession::select(Selection selection)
{
    std::string_view const text = m_buffer.text();
    // Both ends are snapped down to a scalar boundary, and the current undo run is closed so the
    // next typing starts a new undo step.
    m_selection = { floor_boundary(text, selection.anchor), floor_boundary(text, selection.head) };
    m_history.close_run();
}

void EditSession::replace_selection(std::string_view text, EditKind kind)
{
    std::size_t const start = m_selection.start();
    // The caret lands after the inserted text: replacing bytes 4 to 9 with "ab" leaves it at 6.
    replace(start, m_selection.end(), text, kind, Selection::caret(start + text.size()));
}

void EditSession::replace(std::size_t start, std::size_t end, std::string_view text, EditKind kind, Selection after)
{
    if (m_locked)
        return;
    // An empty replacement changes no text and records nothing; only the selection moves.
    if (start == end && text.empty()) {
        m_selection = after;
        return;
    }
    Selection const before = m_selection;
    // The removed text is copied before `apply` changes the buffer.
    RecordedEdit recorded { start, m_buffer.text().substr(start, end - start), std::string(text) };
    apply({ start, end - start, std::string(text) }, EditOrigin::Local);
    m_selection = after;
    m_history.record(std::move(recorded), before, after, kind);
}

void EditSession::replace_all(std::string_view text)
{
    // Reduces the new text to one edit that spans every difference. Closing the run before and
    // after makes that edit its own undo step.
    TextEdit change = enclosing_change(m_buffer.text(), text);
    if (change.removed == 0 && change.inserted.empty())
        return;
    m_history.close_run();
    Selection const after = Selection::caret(change.offset + change.inserted.size());
    replace(change.offset, change.offset + change.removed, change.inserted, EditKind::Other, after);
    m_history.close_run();
}

void EditSession::reset(std::string text)
{
    // The old line count and text are taken before the buffer is swapped, so the listener can be
    // told exactly what was replaced.
    std::size_t const old_lines = m_buffer.line_count();
    std::string removed = m_buffer.text();
    m_buffer = TextBuffer(std::move(text));
    m_selection = Selection::caret(m_buffer.size());
    m_history.clear();
    if (m_listener) {
        AppliedEdit applied { { 0, removed.size(), m_buffer.text() }, std::move(removed), 0, old_lines,
            m_buffer.line_count() };
        // A reset is reported as one remote edit over the whole old text, and the history is
        // cleared.
        m_listener(applied, EditOrigin::Remote);
    }
}

bool EditSession::undo()
{
    if (m_locked)
        return false;
    auto step = m_history.take_undo();
    if (!step)
        return false;
    // After replaying, the selection goes back to the one saved before the step, and the step
    // moves to the redo stack.
    apply_step(*step, true);
    m_selection = step->before;
    m_history.push_redo(std::move(*step));
    return true;
}

bool EditSession::redo()
{
    if (m_locked)
        return false;
    auto step = m_history.take_redo();
    if (!step)
        return false;
    apply_step(*step, false);
    m_selection = step->after;
    m_history.push_undo(std::move(*step));
    return true;
}

void EditSession::apply_step(UndoStep const& step, bool backwards)
{
    if (backwards) {
        // Edits are undone last first, so each offset matches the text it was recorded against.
        // Each one removes what it inserted and puts back what it removed.
        for (auto const& edit : step.edits | std::views::reverse)
            apply({ edit.offset, edit.inserted.size(), edit.removed_text }, EditOrigin::Local);
        return;
    }
    for (auto const& edit : step.edits)
        apply({ edit.offset, edit.removed_text.size(), edit.inserted }, EditOrigin::Local);
}

void EditSession::apply_remote(std::span<TextEdit const> edits)
{
    for (TextEdit const& edit : edits) {
        // The selection and history are shifted by each edit before it is applied, one edit at a
        // time in the given order.
        m_selection = map_selection(m_selection, edit);
        m_history.remap(edit);
        apply(edit, EditOrigin::Remote);
    }
}

void EditSession::apply(TextEdit edit, EditOrigin origin)
{
    AppliedEdit const applied = m_buffer.apply(std::move(edit));
    if (m_listener)
        m_listener(applied, origin);
}

} // namespace vesk_ui::editing
