/*
 * Turns editing commands, typed text and pasted text into changes on an EditSession, with the
 * surrounding widget's choices passed in as a CommandSurface. run_command visits the command
 * variant with Runner, whose overloads route to moves, deletions, indenting, new lines, the
 * clipboard and undo/redo; afterwards a changed, non-empty selection in unmasked text is offered
 * as the primary selection. Whether move_vertically is set decides single- or multi-line
 * behaviour: it allows vertical motions, new lines and indenting, and keeps line breaks in
 * incoming text. conceals_text turns off copying and word boundaries. clean_text is the one path
 * for outside text, fixing UTF-8 and line endings.
 */
#include "text_commands.hpp"

#include <algorithm>

#include "vesk_ui/editing/motion.hpp"
#include "vesk_ui/editing/utf8.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui {

namespace {

using namespace editing;

// Tab-stop width, used both to indent whole lines and to pad a caret out to the next stop.
constexpr std::size_t INDENT_WIDTH = 4;

struct LineRange {
    std::size_t start = 0; // the first line's start
    std::size_t end = 0;   // the last line's end (before its '\n')
};

// The whole lines a selection touches; a selection ending at a line's start leaves that line out.
LineRange selected_lines(std::string_view text, Selection selection)
{
    std::size_t end = selection.end();
    // Example: in "ab\ncd" a selection 0..3 ends at the start of "cd", so end steps back to 2 and
    // only "ab" is returned. The start() test keeps an empty selection at a line start from
    // stepping back onto the previous line.
    if (end > selection.start() && line_start_of(text, end) == end)
        --end;
    return { line_start_of(text, selection.start()), line_end_of(text, end) };
}

bool spans_lines(std::string_view text, Selection selection)
{
    // Counts as multi-line only when a '\n' lies inside the selection; one reaching a line's end
    // but not past it indents as a single line.
    return text.substr(selection.start(), selection.end() - selection.start()).find('\n') != std::string_view::npos;
}

// Rewrites each line of a range with `change` as one edit, then selects the lines.
template<typename Change> void rewrite_lines(EditSession& session, LineRange range, Change change)
{
    std::string_view const text = session.text();
    std::string rewritten;
    // Builds the new text line by line; the loop breaks on the line whose end reaches range.end,
    // so no '\n' is added after the last line.
    for (std::size_t start = range.start; start <= range.end;) {
        std::size_t const end = line_end_of(text, start);
        rewritten += change(text.substr(start, end - start));
        if (end >= range.end)
            break;
        rewritten += '\n';
        start = end + 1;
    }
    std::size_t const length = range.end - range.start;
    // An unchanged range, such as dedenting lines that have no indent, makes no replace call,
    // leaving text and selection as they were.
    if (text.substr(range.start, length) == rewritten)
        return;
    // The new selection spans the rewritten lines, e.g. indenting "a\nb" at 0 selects "    a\n
    // b", 0..11.
    session.replace(range.start, range.end, rewritten, EditKind::Other,
        { range.start, range.start + rewritten.size() });
}

void indent(EditSession& session)
{
    std::string_view const text = session.text();
    Selection const selection = session.selection();
    if (spans_lines(text, selection)) {
        rewrite_lines(session, selected_lines(text, selection),
            [](std::string_view line) { return std::string(INDENT_WIDTH, ' ') + std::string(line); });
        return;
    }
    // Single line: pads from the selection's start to the next tab stop, counting in bytes.
    // Example: column 6 gives 4 - 6 % 4 = 2 spaces, reaching column 8; column 8 gives a full 4.
    std::size_t const column = selection.start() - line_start_of(text, selection.start());
    session.replace_selection(std::string(INDENT_WIDTH - column % INDENT_WIDTH, ' '), EditKind::Other);
}

void dedent(EditSession& session)
{
    rewrite_lines(session, selected_lines(session.text(), session.selection()), [](std::string_view line) {
        // Removes a leading tab and then spaces, four characters at most in all: "  x" loses 2,
        // "\t    x" loses the tab and three spaces.
        std::size_t remove = 0;
        if (line.starts_with('\t'))
            remove = 1;
        while (remove < INDENT_WIDTH && remove < line.size() && line[remove] == ' ')
            ++remove;
        return std::string(line.substr(remove));
    });
}

void new_line(EditSession& session)
{
    std::string_view const text = session.text();
    std::size_t const start = session.selection().start();
    std::size_t const line_start = line_start_of(text, start);
    std::size_t indent_end = line_start;
    // Copies only the leading spaces and tabs that lie before the caret, so a break made inside
    // the indent carries no more indent than stands to its left.
    while (indent_end < start && (text[indent_end] == ' ' || text[indent_end] == '\t'))
        ++indent_end;
    // Closes the session's current run first, so the line break is a step of its own rather than
    // joining typing before it.
    session.close_run();
    session.replace_selection("\n" + std::string(text.substr(line_start, indent_end - line_start)), EditKind::Other);
}

std::size_t motion_target(EditSession const& session, Motion motion, CommandSurface const& surface)
{
    std::string_view const text = session.text();
    std::size_t const head = session.selection().head;
    // Masked text has no words, so word motions jump to the text's ends.
    if (surface.conceals_text && motion == Motion::WordLeft)
        return 0;
    if (surface.conceals_text && motion == Motion::WordRight)
        return text.size();
    if (is_textual(motion))
        return textual_target(text, head, motion);
    // Any remaining motion is vertical; move() has already returned false when move_vertically is
    // unset, so this call always has a target.
    return surface.move_vertically(motion, head);
}

bool move(EditSession& session, command::Move const& move, CommandSurface const& surface)
{
    if (!is_textual(move.motion) && !surface.move_vertically)
        return false;
    Selection const selection = session.selection();
    // With a selection and no extend, Left and Right collapse it to its start or end instead of
    // moving from the head; other motions move from the head and drop the anchor.
    bool const collapses = !move.extend && !selection.is_empty();
    if (collapses && (move.motion == Motion::Left || move.motion == Motion::Right)) {
        session.select(Selection::caret(move.motion == Motion::Left ? selection.start() : selection.end()));
        return true;
    }
    std::size_t const target = motion_target(session, move.motion, surface);
    // Extending keeps the anchor, so only the head follows the motion.
    session.select({ move.extend ? selection.anchor : target, target });
    return true;
}

// Where a deletion from `head` reaches: a character or a word away; a masked text has no words.
std::size_t deletion_reach(std::string_view text, std::size_t head, command::Delete const& erase, bool conceals)
{
    if (erase.unit == DeleteUnit::Character)
        return erase.backward ? previous_boundary(text, head) : next_boundary(text, head);
    if (conceals)
        return erase.backward ? 0 : text.size();
    return erase.backward ? previous_word_boundary(text, head) : next_word_boundary(text, head);
}

void erase(EditSession& session, command::Delete const& erase, CommandSurface const& surface)
{
    // A non-empty selection is deleted whatever the unit or direction.
    if (!session.selection().is_empty()) {
        session.replace_selection("", EditKind::Other);
        return;
    }
    std::size_t const head = session.selection().head;
    std::size_t const other = deletion_reach(session.text(), head, erase, surface.conceals_text);
    // A backward reach lies before the head, so taking the minimum orders the range and leaves the
    // caret at the deletion's start in both directions.
    std::size_t const start = std::min(head, other);
    session.replace(start, std::max(head, other), "",
        erase.backward ? EditKind::DeleteBackward : EditKind::DeleteForward, Selection::caret(start));
}

// Nothing is copied out of a masked text.
bool copy_selection(EditSession const& session, Context& context, CommandSurface const& surface)
{
    // Returns false on an empty selection too, which the Cut handler uses to delete nothing when
    // nothing was copied.
    if (surface.conceals_text || session.selection().is_empty())
        return false;
    context.set_clipboard_text(std::string(session.selected_text()));
    return true;
}

// Enter and Tab in a single line are left to whoever holds the widget.
struct Runner {
    EditSession& session;
    Context& context;
    CommandSurface const& surface;

    // A widget counts as multi-line exactly when it supplies a vertical mover.
    bool multiline() const { return static_cast<bool>(surface.move_vertically); }
    // Wraps edits that return nothing so they report the command as handled.
    bool run(void (*edit)(EditSession&))
    {
        edit(session);
        return true;
    }

    bool operator()(command::Move const& command) { return move(session, command, surface); }
    bool operator()(command::Delete const& command)
    {
        erase(session, command, surface);
        return true;
    }
    bool operator()(command::SelectAll)
    {
        session.select({ 0, session.text().size() });
        return true;
    }
    bool operator()(command::Undo)
    {
        session.undo();
        return true;
    }
    bool operator()(command::Redo)
    {
        session.redo();
        return true;
    }
    bool operator()(command::Copy)
    {
        copy_selection(session, context, surface);
        return true;
    }
    bool operator()(command::Cut)
    {
        // Deletes only what was copied, so Cut in a masked or empty selection leaves the text
        // alone.
        if (copy_selection(session, context, surface))
            session.replace_selection("", EditKind::Other);
        return true;
    }
    bool operator()(command::Paste)
    {
        paste_text(session, context.clipboard_text(), surface);
        return true;
    }
    // The && short-circuits, so a single-line widget makes no edit and gets false back.
    bool operator()(command::NewLine) { return multiline() && run(new_line); }
    bool operator()(command::Indent) { return multiline() && run(indent); }
    bool operator()(command::Dedent) { return multiline() && run(dedent); }
};

} // namespace

bool run_command(EditSession& session, EditCommand const& command, Context& context, CommandSurface const& surface)
{
    Selection const before = session.selection();
    bool const handled = std::visit(Runner { session, context, surface }, command);
    Selection const after = session.selection();
    // Only a selection that changed, is non-empty and is not masked is offered; e.g. SelectAll on
    // "abc" offers "abc", while Undo leaving the selection as it was offers nothing.
    if (handled && after != before && !after.is_empty() && !surface.conceals_text)
        context.set_primary_selection(std::string(session.selected_text()));
    return handled;
}

void paste_text(EditSession& session, std::string_view text, CommandSurface const& surface)
{
    // Line breaks are flattened when the widget has no vertical mover.
    std::string const clean = clean_text(text, !surface.move_vertically);
    if (clean.empty())
        return;
    // Closing the run before and after keeps the paste separate from typing on either side.
    session.close_run();
    session.replace_selection(clean, EditKind::Other);
    session.close_run();
}

void type_text(EditSession& session, std::string_view text, CommandSurface const& surface)
{
    std::string const clean = clean_text(text, !surface.move_vertically);
    // Typing kind lets successive keystrokes share a run; text that cleans to nothing makes no
    // edit.
    if (!clean.empty())
        session.replace_selection(clean, EditKind::Typing);
}

std::string clean_text(std::string_view text, bool single_line)
{
    // Repaired to valid UTF-8 first; '\r' and '\n' are single bytes never found inside a multibyte
    // sequence, so the byte loop below cannot split a character.
    std::string const valid = to_valid_utf8(text);
    std::string clean;
    clean.reserve(valid.size());
    for (std::size_t index = 0; index < valid.size(); ++index) {
        char c = valid[index];
        // In "\r\n" the '\r' is dropped and the '\n' kept on the next pass; a lone '\r' becomes
        // '\n'. Example: "a\r\nb\rc" gives "a\nb\nc", or "a b c" when single_line.
        if (c == '\r') {
            if (index + 1 < valid.size() && valid[index + 1] == '\n')
                continue;
            c = '\n';
        }
        clean += single_line && c == '\n' ? ' ' : c;
    }
    return clean;
}

} // namespace vesk_ui
