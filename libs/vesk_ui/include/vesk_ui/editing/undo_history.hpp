#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vesk_ui/editing/text_edit.hpp"

namespace vesk_ui::editing {

/// How an edit came about; runs of typing and of deleting in one direction become one undo step.
enum class EditKind : std::uint8_t { Typing, DeleteBackward, DeleteForward, Other };

/// One recorded edit: `removed_text` was replaced by `inserted` at `offset`.
struct RecordedEdit {
    std::size_t offset = 0;
    std::string removed_text;
    std::string inserted;
};

/// What one undo takes back: edits in the order they were made, and the selections around them.
struct UndoStep {
    std::vector<RecordedEdit> edits;
    Selection before;
    Selection after;
    EditKind kind = EditKind::Other;
    /// Still accepting the next edit of its run.
    bool open = false;
};

/// The local undo and redo stacks of a text.
///
/// How it works:
///   1. `record` appends an edit to the open step when it continues that step's run (typing
///      right where the last insert ended, deleting next to the last deletion), else starts a
///      step; any new edit clears the redo stack;
///   2. `close_run` ends the open run (the caret moved, the widget lost focus …);
///   3. undo and redo hand a step to the caller, which applies it and hands it back;
///   4. an edit made by someone else moves the recorded offsets after it; a step it overlaps can
///      no longer be undone, so that step and all older ones are dropped, and redo is cleared.
class UndoHistory {
public:
    static constexpr std::size_t STEP_LIMIT = 1000;

    void record(RecordedEdit edit, Selection before, Selection after, EditKind kind);
    void close_run();
    void clear();

    bool can_undo() const { return !m_undo.empty(); }
    bool can_redo() const { return !m_redo.empty(); }
    /// The newest step, taken off the undo stack.
    std::optional<UndoStep> take_undo();
    /// The step last undone, taken off the redo stack.
    std::optional<UndoStep> take_redo();
    /// Puts an undone step on the redo stack.
    void push_redo(UndoStep step);
    /// Puts a redone step back on the undo stack, closed.
    void push_undo(UndoStep step);

    /// Follows an edit someone else made to the current text.
    void remap(TextEdit const& remote);

    std::size_t undo_depth() const { return m_undo.size(); }

private:
    std::vector<UndoStep> m_undo;
    std::vector<UndoStep> m_redo;
};

} // namespace vesk_ui::editing
