/*
 * Holds the document text with a sorted table of the byte offsets where lines start, so finding a
 * line is a binary search. apply splices the text and patches the table only around the edit
 * instead of rescanning. It reports the line where the edit began and how many lines it replaced
 * and produced, counts matching the parameters of HighlightCache::on_edit.
 */
#include "vesk_ui/editing/text_buffer.hpp"

#include <algorithm>
#include <cassert>

namespace vesk_ui::editing {

namespace {

void append_line_starts(std::string_view text, std::size_t base, std::vector<std::size_t>& starts)
{
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        starts.push_back(base + at + 1);
}

} // namespace

TextBuffer::TextBuffer() : m_line_starts { 0 } { }

TextBuffer::TextBuffer(std::string text)
    : m_text(std::move(text))
    , m_line_starts { 0 }
{
    append_line_starts(m_text, 0, m_line_starts);
}

std::string_view TextBuffer::line(std::size_t index) const
{
    std::size_t const start = m_line_starts[index];
    return std::string_view(m_text).substr(start, line_end(index) - start);
}

std::size_t TextBuffer::line_end(std::size_t index) const
{
    // A line ends before the newline that starts the next one; the last line ends at the text's
    // end.
    return index + 1 < m_line_starts.size() ? m_line_starts[index + 1] - 1 : m_text.size();
}

std::size_t TextBuffer::line_of(std::size_t offset) const
{
    auto const after = std::ranges::upper_bound(m_line_starts, offset);
    // upper_bound minus one gives the last line starting at or before offset; an offset just after
    // a newline belongs to the following line.
    return std::size_t(after - m_line_starts.begin()) - 1;
}

AppliedEdit TextBuffer::apply(TextEdit edit)
{
    // The removed range must lie inside the text.
    assert(edit.offset <= m_text.size() && edit.removed <= m_text.size() - edit.offset);
    AppliedEdit applied;
    applied.line = line_of(edit.offset);
    applied.removed_text = m_text.substr(edit.offset, edit.removed);
    m_text.replace(edit.offset, edit.removed, edit.inserted);

    // Line starts inside the replaced bytes go; later ones shift; the inserted text's come in.
    auto const first = std::ranges::upper_bound(m_line_starts, edit.offset);
    auto const last = std::upper_bound(first, m_line_starts.end(), edit.offset + edit.removed);
    applied.old_lines = std::size_t(last - first) + 1;
    auto at = m_line_starts.erase(first, last);
    for (auto shifted = at; shifted != m_line_starts.end(); ++shifted)
        *shifted = *shifted - edit.removed + edit.inserted.size();
    std::vector<std::size_t> added;
    append_line_starts(edit.inserted, edit.offset, added);
    m_line_starts.insert(at, added.begin(), added.end());
    applied.new_lines = added.size() + 1;
    applied.edit = std::move(edit);
    return applied;
}

} // namespace vesk_ui::editing
