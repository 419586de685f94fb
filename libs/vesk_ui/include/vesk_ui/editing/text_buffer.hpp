#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vesk_ui/editing/text_edit.hpp"

namespace vesk_ui::editing {

/// An edit as the buffer applied it, with what it replaced and the lines it touched.
struct AppliedEdit {
    TextEdit edit;
    std::string removed_text;
    /// The line the edit starts on.
    std::size_t line = 0;
    /// Lines from `line` on that held the replaced bytes before, and hold the new ones now.
    std::size_t old_lines = 1;
    std::size_t new_lines = 1;
};

/// UTF-8 text split into lines at '\n', with the start of every line kept so that line lookups
/// are binary searches. Offsets are bytes.
class TextBuffer {
public:
    TextBuffer();
    explicit TextBuffer(std::string text);

    std::string const& text() const { return m_text; }
    std::size_t size() const { return m_text.size(); }
    std::size_t line_count() const { return m_line_starts.size(); }
    /// A line without its '\n'.
    std::string_view line(std::size_t index) const;
    std::size_t line_start(std::size_t index) const { return m_line_starts[index]; }
    /// The offset of the line's '\n', or the text's end for the last line.
    std::size_t line_end(std::size_t index) const;
    /// The line holding `offset` (the last line for the text's end).
    std::size_t line_of(std::size_t offset) const;

    /// Applies an edit whose offsets lie on scalar boundaries within the text.
    AppliedEdit apply(TextEdit edit);

private:
    std::string m_text;
    std::vector<std::size_t> m_line_starts;
};

} // namespace vesk_ui::editing
