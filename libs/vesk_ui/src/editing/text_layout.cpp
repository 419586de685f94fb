/*
 * Keeps, for each buffer line, its measured geometry and the in-line byte offsets where each
 * wrapped visual row starts, plus a running total of rows in m_first_row so a visual row maps to
 * its line by binary search. reset must run first: it stores the measuring function and lays out
 * every line. on_edit then lays out only the replaced lines, and set_wrap_width rewraps with the
 * stored geometry. row, place_of and offset_in_row convert between visual rows, x positions and
 * byte offsets through that running total.
 */
#include "vesk_ui/editing/text_layout.hpp"

#include <algorithm>

#include "vesk_ui/editing/text_buffer.hpp"

namespace vesk_ui::editing {

void TextLayout::reset(TextBuffer const& buffer, Measure measure)
{
    // Stored before the loop because lay_out calls m_measure.
    m_measure = std::move(measure);
    m_lines.clear();
    m_lines.reserve(buffer.line_count());
    for (std::size_t index = 0; index < buffer.line_count(); ++index)
        m_lines.push_back(lay_out(buffer.line(index)));
    count_rows_from(0);
}

void TextLayout::set_wrap_width(TextBuffer const& buffer, double width)
{
    // The comparison is exact, so an equal width skips rewrapping entirely.
    if (width == m_width)
        return;
    m_width = width;
    // Line indices must match the buffer's, so the buffer is expected to hold as many lines as
    // m_lines.
    for (std::size_t index = 0; index < m_lines.size(); ++index)
        wrap(m_lines[index], buffer.line(index));
    count_rows_from(0);
}

void TextLayout::on_edit(TextBuffer const& buffer, AppliedEdit const& edit)
{
    // Before reset there is no measuring function, so edits are ignored.
    if (!m_measure)
        return;
    std::size_t const first = std::min(edit.line, m_lines.size());
    auto const at = m_lines.begin() + std::ptrdiff_t(first);
    auto const kept = m_lines.erase(at, at + std::ptrdiff_t(std::min(edit.old_lines, m_lines.size() - first)));
    std::vector<Line> fresh;
    fresh.reserve(edit.new_lines);
    for (std::size_t index = first; index < first + edit.new_lines; ++index)
        fresh.push_back(lay_out(buffer.line(index)));
    m_lines.insert(kept, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    // Rows before `first` are unchanged, so counting restarts there.
    count_rows_from(first);
}

RowSpan TextLayout::row(std::size_t visual_row) const
{
    visual_row = std::min(visual_row, row_count() - 1);
    auto const after = std::ranges::upper_bound(m_first_row, visual_row);
    std::size_t const line = std::size_t(after - m_first_row.begin()) - 1;
    Line const& laid = m_lines[line];
    std::size_t const index = visual_row - m_first_row[line];
    // A row ends where the next one starts; the last row ends at the line's length.
    std::size_t const end = index + 1 < laid.rows.size() ? laid.rows[index + 1] : laid.geometry.length;
    return { line, laid.rows[index], end };
}

CaretPlace TextLayout::place_of(TextBuffer const& buffer, std::size_t offset) const
{
    std::size_t const line = buffer.line_of(offset);
    std::size_t const in_line = offset - buffer.line_start(line);
    auto const& rows = m_lines[line].rows;
    // rows[0] is always 0, so upper_bound is past the first element and the minus one stays in
    // range.
    std::size_t const index = std::size_t(std::ranges::upper_bound(rows, in_line) - rows.begin()) - 1;
    // x_in_row reads only line and start, so the end is left at 0.
    RowSpan const span { line, rows[index], 0 };
    return { m_first_row[line] + index, x_in_row(span, in_line) };
}

std::size_t TextLayout::offset_in_row(TextBuffer const& buffer, std::size_t visual_row, double x) const
{
    RowSpan const span = row(visual_row);
    LineGeometry const& geometry = m_lines[span.line].geometry;
    // The end of a row that wraps is the next row's start: stay before its last character.
    bool const wraps = span.end < geometry.length;
    std::size_t const last = wraps ? std::max(span.start, span.end - 1) : span.end;
    // offset_near works in line coordinates, so the row's starting x is added back.
    std::size_t const in_line = geometry.offset_near(x + geometry.x_of(span.start), span.start, last);
    return buffer.line_start(span.line) + in_line;
}

double TextLayout::x_in_row(RowSpan const& row, std::size_t offset_in_line) const
{
    LineGeometry const& geometry = m_lines[row.line].geometry;
    return geometry.x_of(offset_in_line) - geometry.x_of(row.start);
}

TextLayout::Line TextLayout::lay_out(std::string_view text) const
{
    Line line { m_measure(text), {} };
    wrap(line, text);
    return line;
}

void TextLayout::wrap(Line& line, std::string_view text) const
{
    // A width of zero or less turns wrapping off: one row starting at offset 0.
    if (m_width <= 0)
        line.rows.assign(1, 0);
    else
        line.rows = wrap_rows(text, line.geometry, m_width);
}

void TextLayout::count_rows_from(std::size_t line)
{
    // One entry more than lines; the last entry is the total row count.
    m_first_row.resize(m_lines.size() + 1);
    line = std::min(line, m_lines.size());
    // Entries up to `line` are kept from the previous count.
    if (line == 0)
        m_first_row[0] = 0;
    for (std::size_t index = line; index < m_lines.size(); ++index)
        m_first_row[index + 1] = m_first_row[index] + m_lines[index].rows.size();
}

} // namespace vesk_ui::editing
