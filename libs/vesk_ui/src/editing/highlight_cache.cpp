/*
 * Caches syntax spans per line, lexing lazily and in order so each line starts from the lexer
 * state the previous line ended in. on_edit swaps the edited lines for blank entries and pulls the
 * checked mark back to the edit's first line. spans then rechecks forward from that mark, relexing
 * only lines whose entry state changed.
 */
#include "vesk_ui/editing/highlight_cache.hpp"

#include <algorithm>

#include "vesk_ui/editing/text_buffer.hpp"

namespace vesk_ui::editing {

void HighlightCache::reset(std::size_t line_count)
{
    m_lines.assign(line_count, Line {});
    m_checked = 0;
}

void HighlightCache::on_edit(std::size_t first, std::size_t old_lines, std::size_t new_lines)
{
    first = std::min(first, m_lines.size());
    auto const at = m_lines.begin() + std::ptrdiff_t(first);
    auto const old_end = at + std::ptrdiff_t(std::min(old_lines, m_lines.size() - first));
    auto const kept = m_lines.erase(at, old_end);
    m_lines.insert(kept, new_lines, Line {});
    m_checked = std::min(m_checked, first);
}

std::span<HighlightSpan const> HighlightCache::spans(TextBuffer const& buffer, std::size_t line)
{
    if (m_lines.size() != buffer.line_count())
        reset(buffer.line_count());
    for (; m_checked <= line; ++m_checked) {
        LexState in = m_checked == 0 ? LexState {} : m_lines[m_checked - 1].out;
        Line& current = m_lines[m_checked];
        if (current.lexed && current.in == in)
            continue;
        current.spans.clear();
        current.out = lex_sql_line(buffer.line(m_checked), in, current.spans);
        current.in = std::move(in);
        current.lexed = true;
        ++m_lexed_count;
    }
    return m_lines[line].spans;
}

} // namespace vesk_ui::editing
