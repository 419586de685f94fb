#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "vesk_ui/editing/sql_lexer.hpp"

namespace vesk_ui::editing {

class TextBuffer;

/// The SQL tokens of every line, lexed lazily and kept until an edit touches them.
///
/// How it works:
///   1. each line keeps the state it was lexed from, its tokens and the state it ends in;
///   2. an edit marks the lines it touched as not lexed and moves the first line to check back;
///   3. asking for a line walks from that first line down to it: a line whose starting state
///      is still the one it was lexed from keeps its tokens, any other is lexed again. So typing
///      lexes one line, and opening a block comment re-lexes only as far as anyone looks.
class HighlightCache {
public:
    /// Starts over for a text of `line_count` lines.
    void reset(std::size_t line_count);
    /// Follows an edit that replaced `old_lines` lines from `first` with `new_lines` lines.
    void on_edit(std::size_t first, std::size_t old_lines, std::size_t new_lines);
    /// The tokens of a line, lexing what is stale up to it.
    std::span<HighlightSpan const> spans(TextBuffer const& buffer, std::size_t line);
    /// Lines lexed since the cache was made (for tests and benchmarks).
    std::size_t lines_lexed() const { return m_lexed_count; }

private:
    struct Line {
        LexState in;
        LexState out;
        std::vector<HighlightSpan> spans;
        bool lexed = false;
    };

    std::vector<Line> m_lines;
    std::size_t m_checked = 0; // lines before this one are known to be current
    std::size_t m_lexed_count = 0;
};

} // namespace vesk_ui::editing
