#include "vesk_ui/editing/undo_history.hpp"

#include <ranges>

namespace vesk_ui::editing {

namespace {

// Merges `edit` into `last` when it continues the run, as one coalesced edit.
bool extend_run(RecordedEdit& last, RecordedEdit& edit, EditKind kind)
{
    switch (kind) {
    case EditKind::Typing:
        if (!edit.removed_text.empty() || edit.offset != last.offset + last.inserted.size())
            return false;
        last.inserted += edit.inserted;
        return true;
    case EditKind::DeleteBackward:
        if (!edit.inserted.empty() || edit.offset + edit.removed_text.size() != last.offset || !last.inserted.empty())
            return false;
        last.offset = edit.offset;
        last.removed_text = edit.removed_text + last.removed_text;
        return true;
    case EditKind::DeleteForward:
        if (!edit.inserted.empty() || edit.offset != last.offset || !last.inserted.empty())
            return false;
        last.removed_text += edit.removed_text;
        return true;
    case EditKind::Other:
        break;
    }
    return false;
}

// The remote edit before or after `edit` (in the text as it is after `edit`): true when `edit`
// survives, with `edit` and `remote` moved to the text as it was before `edit`.
bool pass_through(RecordedEdit& edit, TextEdit& remote)
{
    std::size_t const inserted_end = edit.offset + edit.inserted.size();
    if (remote.offset + remote.removed <= edit.offset) {
        edit.offset = edit.offset - remote.removed + remote.inserted.size();
        return true;
    }
    if (remote.offset >= inserted_end) {
        remote.offset = remote.offset - edit.inserted.size() + edit.removed_text.size();
        return true;
    }
    return false;
}

} // namespace

void UndoHistory::record(RecordedEdit edit, Selection before, Selection after, EditKind kind)
{
    m_redo.clear();
    if (!m_undo.empty()) {
        UndoStep& top = m_undo.back();
        if (top.open && top.kind == kind && extend_run(top.edits.back(), edit, kind)) {
            top.after = after;
            return;
        }
        top.open = false;
    }
    m_undo.push_back({ { std::move(edit) }, before, after, kind, kind != EditKind::Other });
    if (m_undo.size() > STEP_LIMIT)
        m_undo.erase(m_undo.begin());
}

void UndoHistory::close_run()
{
    if (!m_undo.empty())
        m_undo.back().open = false;
}

void UndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

std::optional<UndoStep> UndoHistory::take_undo()
{
    if (m_undo.empty())
        return std::nullopt;
    UndoStep step = std::move(m_undo.back());
    m_undo.pop_back();
    return step;
}

std::optional<UndoStep> UndoHistory::take_redo()
{
    if (m_redo.empty())
        return std::nullopt;
    UndoStep step = std::move(m_redo.back());
    m_redo.pop_back();
    return step;
}

void UndoHistory::push_redo(UndoStep step) { m_redo.push_back(std::move(step)); }

void UndoHistory::push_undo(UndoStep step)
{
    step.open = false;
    m_undo.push_back(std::move(step));
}

void UndoHistory::remap(TextEdit const& remote)
{
    m_redo.clear();
    TextEdit moving = remote;
    // Newest first: each step's edits are undone last to first, so the remote edit is carried
    // back through them into the text each older step left behind.
    for (auto step = m_undo.rbegin(); step != m_undo.rend(); ++step) {
        step->after = map_selection(step->after, moving);
        for (auto& edit : step->edits | std::views::reverse) {
            if (!pass_through(edit, moving)) {
                m_undo.erase(m_undo.begin(), step.base());
                return;
            }
        }
        step->before = map_selection(step->before, moving);
        step->open = false;
    }
}

} // namespace vesk_ui::editing
