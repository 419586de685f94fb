#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "vesk_ui/editing/text_buffer.hpp"
#include "vesk_ui/editing/undo_history.hpp"

namespace vesk_ui::editing {

/// Who made an edit: the user here (typing, undo …) or someone else, through a shared document.
enum class EditOrigin : std::uint8_t { Local, Remote };

/// Text with a selection and its undo history: the state both text widgets edit.
///
/// Every change of the text goes through `apply`, which tells the listener, so whatever is
/// derived from the text (layout, highlighting, a shared document) follows each edit. UI thread
/// only.
class EditSession {
public:
    using Listener = std::function<void(AppliedEdit const&, EditOrigin)>;

    EditSession() = default;
    explicit EditSession(std::string text);

    TextBuffer const& buffer() const { return m_buffer; }
    std::string const& text() const { return m_buffer.text(); }
    Selection selection() const { return m_selection; }
    std::string_view selected_text() const;

    void set_listener(Listener listener) { m_listener = std::move(listener); }
    /// While locked, local edits (typing, deleting, pasting, undo, redo, a replacement) change
    /// nothing; the selection still moves and others' edits still arrive.
    void set_locked(bool locked) { m_locked = locked; }
    bool is_locked() const { return m_locked; }

    /// Moves the selection (clamped to the text and to scalar boundaries); ends a typing run.
    void select(Selection selection);
    /// Replaces the selection with `text` and puts the caret after it.
    void replace_selection(std::string_view text, EditKind kind);
    /// Replaces a range and records it for undo; the selection becomes `after`.
    void replace(std::size_t start, std::size_t end, std::string_view text, EditKind kind, Selection after);
    /// Makes the text `text` as one undoable step that edits only the part that differs; the
    /// caret goes after the new part.
    void replace_all(std::string_view text);
    /// Starts over with `text`: caret at its end, no history, no listener call but a reset.
    void reset(std::string text);

    bool undo();
    bool redo();
    void close_run() { m_history.close_run(); }
    UndoHistory const& history() const { return m_history; }

    /// Applies edits someone else made, each in the text as the previous one left it; the
    /// selection and the undo history follow them.
    void apply_remote(std::span<TextEdit const> edits);

private:
    void apply(TextEdit edit, EditOrigin origin);
    void apply_step(UndoStep const& step, bool backwards);

    TextBuffer m_buffer;
    Selection m_selection;
    UndoHistory m_history;
    Listener m_listener;
    bool m_locked = false;
};

} // namespace vesk_ui::editing
