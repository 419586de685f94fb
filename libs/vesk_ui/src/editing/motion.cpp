/*
 * Computes caret targets for textual motions: character steps via UTF-8 boundaries, word steps via
 * a four-way byte class, smart line starts, line ends and document ends. Vertical and page motions
 * are not resolved here; is_textual reports them and textual_target returns the offset unchanged
 * for them. word_at and the line helpers also give selection units for selection_drag.
 */
#include "vesk_ui/editing/motion.hpp"

#include "vesk_ui/editing/utf8.hpp"

namespace vesk_ui::editing {

namespace {

enum class CharClass : std::uint8_t { Space, Newline, Word, Punctuation };

// Bytes of multi-byte scalars count as word characters: letters of other scripts join words.
CharClass class_of(char byte)
{
    // The unsigned cast makes bytes 0x80 and above compare as large values instead of negative
    // ones.
    auto const c = static_cast<unsigned char>(byte);
    if (c == ' ' || c == '\t' || c == '\r')
        return CharClass::Space;
    if (c == '\n')
        return CharClass::Newline;
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return CharClass::Word;
    return CharClass::Punctuation;
}

std::size_t skip_forward(std::string_view text, std::size_t offset, CharClass kind)
{
    while (offset < text.size() && class_of(text[offset]) == kind)
        ++offset;
    return offset;
}

std::size_t skip_backward(std::string_view text, std::size_t offset, CharClass kind)
{
    while (offset > 0 && class_of(text[offset - 1]) == kind)
        --offset;
    return offset;
}

} // namespace

bool is_textual(Motion motion)
{
    switch (motion) {
    case Motion::Up:
    case Motion::Down:
    case Motion::PageUp:
    case Motion::PageDown:
        return false;
    default:
        return true;
    }
}

std::size_t next_word_boundary(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    // A newline is its own stop: from just before it the motion lands just after it.
    if (text[offset] == '\n')
        return offset + 1;
    // Spaces are skipped, then the run of the next byte's class: in "a  foo.bar", from 1 the
    // target is 6, the end of "foo".
    offset = skip_forward(text, offset, CharClass::Space);
    if (offset >= text.size() || text[offset] == '\n')
        return offset;
    return skip_forward(text, offset, class_of(text[offset]));
}

std::size_t previous_word_boundary(std::string_view text, std::size_t offset)
{
    offset = floor_boundary(text, offset);
    if (offset == 0)
        return 0;
    // Moving back over a newline stops just before it.
    if (text[offset - 1] == '\n')
        return offset - 1;
    // Mirror of the forward case: in "foo.bar  x", from 9 the spaces are skipped back to 7, then
    // the word run back to 4.
    offset = skip_backward(text, offset, CharClass::Space);
    if (offset == 0 || text[offset - 1] == '\n')
        return offset;
    return skip_backward(text, offset, class_of(text[offset - 1]));
}

Selection word_at(std::string_view text, std::size_t offset)
{
    offset = floor_boundary(text, offset);
    // At the end of the text or on a newline there is nothing to the right, so the run to the left
    // is taken; the same happens when the caret sits just after a word.
    bool const at_end = offset == text.size() || class_of(text[offset]) == CharClass::Newline;
    bool const after_word = offset > 0 && class_of(text[offset - 1]) == CharClass::Word;
    if (at_end || (after_word && class_of(text[offset]) != CharClass::Word)) {
        // At the start of the text or of an empty line only a caret is returned.
        if (offset == 0 || class_of(text[offset - 1]) == CharClass::Newline)
            return Selection::caret(offset);
        --offset;
    }
    CharClass const kind = class_of(text[offset]);
    // Any run of one class is selectable, spaces and punctuation too: in "a  b", from 2 it selects
    // both spaces.
    return { skip_backward(text, offset, kind), skip_forward(text, offset, kind) };
}

std::size_t line_start_of(std::string_view text, std::size_t offset)
{
    // Searching from offset - 1 means a caret just after a newline is already at its line's start.
    std::size_t const newline = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

std::size_t line_end_of(std::string_view text, std::size_t offset)
{
    std::size_t const newline = text.find('\n', offset);
    return newline == std::string_view::npos ? text.size() : newline;
}

std::size_t smart_line_start(std::string_view text, std::size_t offset)
{
    std::size_t const start = line_start_of(text, offset);
    std::size_t first = start;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    // Toggles between the line's first non-blank byte and its column 0; on a line of only blanks,
    // first is the line end.
    return offset == first ? start : first;
}

std::size_t textual_target(std::string_view text, std::size_t offset, Motion motion)
{
    switch (motion) {
    case Motion::Left: return previous_boundary(text, offset);
    case Motion::Right: return next_boundary(text, offset);
    case Motion::WordLeft: return previous_word_boundary(text, offset);
    case Motion::WordRight: return next_word_boundary(text, offset);
    case Motion::LineStart: return smart_line_start(text, offset);
    case Motion::LineEnd: return line_end_of(text, offset);
    case Motion::DocumentStart: return 0;
    case Motion::DocumentEnd: return text.size();
    case Motion::Up:
    case Motion::Down:
    case Motion::PageUp:
    case Motion::PageDown: break;
    }
    return offset;
}

} // namespace vesk_ui::editing
