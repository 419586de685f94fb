/*
 * Paints the value panel for the selection's focus cell. panel_value finds that cell through
 * displayed_row and lays it out with make_value_view. draw_value_panel then draws the column name
 * (wrapped to at most NAME_LINES lines), the value's description, any note and a separator.
 * LinePainter draws the value's lines below that, wrapped to a monospace column count and starting
 * panel_scroll visual rows down. scroll_panel changes only panel_scroll; rows are skipped again on
 * every paint, so the panel keeps no wrapped copy of the value.
 */
#include "value_panel.hpp"

#include <algorithm>
#include <cmath>

#include "shown_text.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {

namespace {

using vesk_ui::Color;
using vesk_ui::Font;
using vesk_ui::Rect;

constexpr double PADDING = 12;
constexpr double NAME_SIZE = 13;
constexpr double DETAIL_SIZE = 12;
constexpr double VALUE_SIZE = 12.5;
/// The column's name is shown whole up to this many characters, on at most NAME_LINES lines.
constexpr std::size_t NAME_CHARACTERS = 400;
constexpr std::size_t NAME_LINES = 3;
constexpr double NUMBER_TINT = 0.25;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "é" is two bytes but one
// character. Wrapping and column positions use this count, never the byte length.
std::size_t characters(std::string_view text)
{
    return std::size_t(std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Number blends the text colour toward kind_d by NUMBER_TINT * 2 = 0.5; Plain falls out of the
// switch to the plain text colour.
Color style_color(ValueStyle style, vesk_ui::Colors const& colors)
{
    switch (style) {
    case ValueStyle::Key:
        return colors.kind_a;
    case ValueStyle::String:
        return colors.kind_b;
    case ValueStyle::Number:
        return vesk_ui::paint::mix(colors.text, colors.kind_d, NUMBER_TINT * 2);
    case ValueStyle::Literal:
        return colors.kind_c;
    case ValueStyle::Punctuation:
        return colors.muted;
    case ValueStyle::Plain:
        break;
    }
    return colors.text;
}

/// Draws the value's lines, wrapped at `columns` characters, from visual row `skip` on.
class LinePainter {
public:
    // Characters per visual row are the area's width over the monospace advance, floored. The
    // advance is at least 1 so the division cannot blow up, and the result is at least 8 columns.
    // Width 300 with advance 7.5 gives 40.
    LinePainter(ValueView const& view, vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text,
        vesk_ui::Colors const& colors, Rect area)
        : m_view(view)
        , m_scene(scene)
        , m_text(text)
        , m_colors(colors)
        , m_area(area)
        , m_advance(text.monospace_advance(VALUE_SIZE))
        , m_line_height(text.line_metrics(VALUE_SIZE, Font::Code).height + 2)
        , m_columns(std::max<std::size_t>(8, std::size_t(std::floor(area.width() / std::max(m_advance, 1.0)))))
    {
    }

    // Each logical line takes ceil(length / m_columns) visual rows, and an empty line still takes
    // one. Rows before `skip` are counted but not drawn, and painting stops at the first row that
    // would cross the bottom. At 40 columns a 100-character line is rows 0 to 2, so skip 2 starts
    // with its last 20 characters.
    void paint(std::size_t skip) const
    {
        double y = m_area.top;
        std::size_t row = 0;
        for (ValueLine const& line : m_view.lines) {
            std::size_t const length = line_characters(line);
            std::size_t const rows = std::max<std::size_t>(1, (length + m_columns - 1) / m_columns);
            for (std::size_t part = 0; part < rows; ++part, ++row) {
                if (row < skip)
                    continue;
                if (y + m_line_height > m_area.bottom)
                    return;
                visual_row(line, part * m_columns, y);
                y += m_line_height;
            }
        }
    }

private:
    std::size_t line_characters(ValueLine const& line) const
    {
        std::size_t count = 0;
        for (std::size_t index = line.first_run; index < line.first_run + line.run_count; ++index)
            count += characters(run_text(m_view.runs[index]));
        return count;
    }

    std::string_view run_text(ValueRun const& run) const { return std::string_view(m_view.text).substr(run.begin, run.length); }

    /// The characters [first, first + m_columns) of the line, run by run.
    void visual_row(ValueLine const& line, std::size_t first, double y) const
    {
        std::size_t at = 0;
        std::size_t const last = first + m_columns;
        for (std::size_t index = line.first_run; index < line.first_run + line.run_count && at < last; ++index) {
            std::string_view piece = run_text(m_view.runs[index]);
            std::size_t const length = characters(piece);
            if (at + length > first) {
                std::size_t const skip = first > at ? first - at : 0;
                std::size_t const take = std::min(length - skip, last - std::max(at, first));
                std::size_t const begin = utf8_prefix_length(piece, skip);
                piece = piece.substr(begin);
                piece = piece.substr(0, utf8_prefix_length(piece, take));
                // Columns become pixels by multiplying with the advance, which holds because the
                // value is drawn in the monospace Font::Code.
                double const x = m_area.left + double(std::max(at, first) - first) * m_advance;
                // Marked like every drawn value, so no control can reorder the panel's text.
                m_text.draw_text(m_scene, shown_text(piece, take + 1), VALUE_SIZE,
                    style_color(m_view.runs[index].style, m_colors), { x, y }, m_area.right - x, Font::Code);
            }
            at += length;
        }
    }

    ValueView const& m_view;
    vesk_ui::Scene& m_scene;
    vesk_ui::TextRenderer const& m_text;
    vesk_ui::Colors const& m_colors;
    Rect const m_area;
    double const m_advance;
    double const m_line_height;
    std::size_t const m_columns;
};

} // namespace

// Nothing without a selection, for a display row not in hand (a paged table's placeholder), or for
// a focus column past the row's end.
std::optional<ValueView> panel_value(ResultGrid const& grid, QueryResult const& result)
{
    if (!grid.selection)
        return std::nullopt;
    CellPosition const focus = grid.selection->focus;
    Row const* shown = displayed_row(grid, result, focus.row);
    if (!shown)
        return std::nullopt;
    Row const& row = *shown;
    if (focus.column >= row.size())
        return std::nullopt;
    // The column's kind lets make_value_view keep decimal text plain instead of testing it for
    // JSON.
    return make_value_view(row[focus.column], value_kind(result, focus.column));
}

void draw_value_panel(ResultGrid const& grid, vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text,
    vesk_ui::Theme const& theme, QueryResult const& result)
{
    Rect const area = grid.panel_rect;
    // The panel rectangle is empty while the panel is closed, so a closed panel draws nothing.
    if (area.is_empty())
        return;
    vesk_ui::Colors const& colors = theme.colors;
    scene.fill_rect(area, colors.panel);
    scene.line({ area.left, area.top }, { area.left, area.bottom }, 1, colors.border);
    // The clip keeps long names and values inside the panel; it is popped on both the early return
    // and the normal end.
    scene.push_clip(area);
    double const left = area.left + PADDING;
    double const width = area.width() - 2 * PADDING;
    double y = area.top + PADDING;
    auto const value = panel_value(grid, result);
    if (!value) {
        text.draw_text(scene, "Select a cell to read its whole value.", DETAIL_SIZE, colors.muted, { left, y }, width);
        scene.pop_layer();
        return;
    }
    std::size_t const column = grid.selection->focus.column;
    // The name is cut at NAME_CHARACTERS, and a focus column past the result's column list gets an
    // empty name.
    std::string const name = column < result.columns.size() ? shown_text(result.columns[column], NAME_CHARACTERS) : "";
    std::vector<std::string> name_lines = text.wrap(name, NAME_SIZE, width, Font::UiStrong);
    // A name that wraps past NAME_LINES keeps its first three lines, and the last of them ends
    // with an ellipsis.
    if (name_lines.size() > NAME_LINES) {
        name_lines.resize(NAME_LINES);
        name_lines.back() += "…";
    }
    for (std::string const& line : name_lines)
        y += text.draw_text(scene, line, NAME_SIZE, colors.text, { left, y }, width, Font::UiStrong).height;
    y += 2;
    y += text.draw_text(scene, value->description, DETAIL_SIZE, colors.muted, { left, y }, width).height;
    if (value->note) {
        for (std::string const& line : text.wrap(*value->note, DETAIL_SIZE, width))
            y += text.draw_text(scene, line, DETAIL_SIZE, colors.error, { left, y }, width).height;
    }
    y += 6;
    scene.line({ left, y }, { area.right - PADDING, y }, 1, colors.separator);
    y += 8;
    // The value area starts below the separator and keeps PADDING on the right and at the bottom;
    // panel_scroll is counted in visual rows, not logical lines.
    LinePainter(*value, scene, text, colors, { left, y, area.right - PADDING, area.bottom - PADDING }).paint(grid.panel_scroll);
    scene.pop_layer();
}

void scroll_panel(ResultGrid& grid, std::ptrdiff_t lines)
{
    // Adds in signed arithmetic so scrolling up past the top clamps to 0 instead of wrapping
    // round; nothing bounds the scroll from below the last line here.
    auto const scrolled = std::ptrdiff_t(grid.panel_scroll) + lines;
    grid.panel_scroll = std::size_t(std::max<std::ptrdiff_t>(scrolled, 0));
}

} // namespace db_client
