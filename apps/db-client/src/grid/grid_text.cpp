#include "grid_text.hpp"

#include <algorithm>
#include <variant>

#include "vesk_ui/text_renderer.hpp"

namespace db_client {

namespace {

/// Widths look at this many characters of the first WIDTH_ROWS rows' cells.
constexpr std::size_t WIDTH_CHARACTERS = 40;
constexpr std::size_t WIDTH_ROWS = 60;
constexpr double MIN_WIDTH = 70;
constexpr double MAX_CONTENT_WIDTH = 360;
/// A header leaves 10 on either side of its label and room for the sort mark.
constexpr double HEADER_PADDING = 36;
constexpr double CELL_PADDING = 20;

// Bounded rather than shaped: a new result brings thousands of texts never drawn before, and
// shaping each would cost far more than the frame it sizes. The bound is at least the shaped
// width, so the cell that sized its column still shows whole.
double content_width(CellValue const& cell, vesk_ui::TextRenderer const& text)
{
    auto const width_of = [&](std::string_view display) {
        std::string const shown = shown_text(display);
        std::string_view const measured = std::string_view(shown).substr(0, utf8_prefix_length(shown, WIDTH_CHARACTERS));
        return std::max(text.width_bound(measured, GRID_TEXT_SIZE) + CELL_PADDING, MIN_WIDTH);
    };
    if (auto const* value = std::get_if<std::string>(&cell))
        return width_of(*value);
    return width_of(cell_display_text(cell));
}

// 36 leaves 16 for the mark; a face whose triangles are wider gets what they need, so the sort
// direction is never cut off the label.
double header_padding(vesk_ui::TextRenderer const& text)
{
    double const mark = std::max(
        text.measure(sort_mark(true), GRID_TEXT_SIZE).width, text.measure(sort_mark(false), GRID_TEXT_SIZE).width);
    return std::max(HEADER_PADDING, CELL_PADDING + mark);
}

} // namespace

std::string grid_cell_text(CellValue const& cell)
{
    if (auto const* text = std::get_if<std::string>(&cell))
        return shown_text(*text);
    return shown_text(cell_display_text(cell));
}

std::string grid_column_label(std::string_view name) { return shown_text(name); }

std::string_view sort_mark(bool ascending) { return ascending ? " ▲" : " ▼"; }

std::vector<double> column_widths(QueryResult const& result, vesk_ui::TextRenderer const& text)
{
    std::vector<double> widths;
    widths.reserve(result.columns.size());
    double const padding = header_padding(text);
    for (std::string const& name : result.columns)
        widths.push_back(std::max(text.measure(grid_column_label(name), GRID_TEXT_SIZE).width + padding, MIN_WIDTH));
    std::size_t const rows = std::min(result.rows.size(), WIDTH_ROWS);
    for (std::size_t row = 0; row < rows; ++row) {
        Row const& cells = result.rows[row];
        for (std::size_t column = 0; column < std::min(cells.size(), widths.size()); ++column) {
            double const candidate = content_width(cells[column], text);
            if (candidate > widths[column])
                widths[column] = std::min(candidate, MAX_CONTENT_WIDTH);
        }
    }
    return widths;
}

} // namespace db_client
