#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "vesk_ui/editing/line_geometry.hpp"

namespace vesk_ui::editing {

class TextBuffer;
struct AppliedEdit;

/// One visual row: bytes [start, end) of a line (offsets within the line).
struct RowSpan {
    std::size_t line = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

/// Where a caret is drawn: its visual row and its x from the text's left edge.
struct CaretPlace {
    std::size_t row = 0;
    double x = 0;
};

/// The lines of a text measured and soft-wrapped into visual rows.
///
/// How it works: every line keeps its geometry and where its rows start; a running count of
/// rows per line turns a row number into a line by binary search. An edit measures and wraps
/// only the lines it touched, a new width wraps every line again without measuring it.
class TextLayout {
public:
    using Measure = std::function<LineGeometry(std::string_view line)>;

    /// Measures with `measure` from now on and lays out the whole text again.
    void reset(TextBuffer const& buffer, Measure measure);
    /// Wraps at `width` (nothing wraps at 0 or less).
    void set_wrap_width(TextBuffer const& buffer, double width);
    void on_edit(TextBuffer const& buffer, AppliedEdit const& edit);
    bool is_ready() const { return static_cast<bool>(m_measure); }

    double wrap_width() const { return m_width; }
    std::size_t row_count() const { return m_first_row.empty() ? 0 : m_first_row.back(); }
    RowSpan row(std::size_t visual_row) const;
    /// The row holding a caret at `offset`: a caret at a soft break stands at the next row's start.
    CaretPlace place_of(TextBuffer const& buffer, std::size_t offset) const;
    /// The offset nearest to `x` in a visual row.
    std::size_t offset_in_row(TextBuffer const& buffer, std::size_t visual_row, double x) const;
    /// x of a line's byte `offset_in_line`, measured from the start of its row.
    double x_in_row(RowSpan const& row, std::size_t offset_in_line) const;
    LineGeometry const& geometry(std::size_t line) const { return m_lines[line].geometry; }

private:
    struct Line {
        LineGeometry geometry;
        std::vector<std::size_t> rows;
    };

    Line lay_out(std::string_view text) const;
    void wrap(Line& line, std::string_view text) const;
    void count_rows_from(std::size_t line);

    Measure m_measure;
    double m_width = 0;
    std::vector<Line> m_lines;
    std::vector<std::size_t> m_first_row; // m_first_row[i]: rows before line i; one more at the end
};

} // namespace vesk_ui::editing
