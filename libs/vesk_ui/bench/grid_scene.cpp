/*
 * Builds a benchmark scene of a data grid inside the rect from (8,8) to (1272,792). The steps run
 * in order: a surface fill, then a clip, then a tinted header band with 15 column labels and
 * column lines. A header edge follows, then 30 rows of cell text with every second row striped,
 * and finally the clip is popped and an outline stroked. The header and row heights come from the
 * renderer's line height at size 13, so the layout follows the font. Cell text depends only on row
 * and column, so every build draws the same content.
 */
#include "grid_scene.hpp"

#include <string>

namespace bench {

using namespace vesk_ui;

namespace {

constexpr int ROWS = 30;
constexpr int COLUMNS = 15;
constexpr double COLUMN_WIDTH = 84;
constexpr double TEXT_SIZE = 13;

// Picks one of four kinds of text by column % 4; the numeric kind for row 2, column 4 is 2*37+4 =
// 78.
std::string cell_text(int row, int column)
{
    switch (column % 4) {
    case 0:
        return std::to_string(row * 37 + column);
    case 1:
        return "Customer " + std::to_string(row) + "-" + std::to_string(column);
    case 2:
        return "2024-0" + std::to_string(1 + row % 9) + "-1" + std::to_string(column % 10);
    default:
        return "user" + std::to_string(row) + "@example.org";
    }
}

} // namespace

void build_grid_scene(Scene& scene, TextRenderer const& text, Theme const& theme)
{
    Colors const& colors = theme.colors;
    Rect const grid { 8, 8, 1272, 792 };
    double const line = text.line_metrics(TEXT_SIZE).height;
    // The header is the line height plus 12, but at least 30: a 16 px line gives 30 (28 is too
    // small), a 20 px line gives 32. Rows follow the same rule with 8 and 26.
    double const header = std::max(line + 12, 30.0);
    double const row_height = std::max(line + 8, 26.0);
    // Content ends at the last column's right edge, 8 + 84*15 = 1268, capped at grid.right (1272),
    // so the stripes and header edge stop where the columns stop.
    double const content_right = std::min(grid.left + COLUMN_WIDTH * COLUMNS, grid.right);
    scene.fill_rect(grid, colors.surface);
    // Everything up to the matching pop_layer is clipped to the grid rect.
    scene.push_clip(grid);
    scene.fill_rect({ grid.left, grid.top, grid.right, grid.top + header }, paint::mix(colors.header, Color {}, 0.1));
    for (int column = 0; column < COLUMNS; ++column) {
        double const left = grid.left + COLUMN_WIDTH * column;
        text.draw_text(scene, "column_" + std::to_string(column), TEXT_SIZE, colors.text,
            { left + 10, grid.top + (header - line) / 2 }, COLUMN_WIDTH - 20);
        // Each column's right-hand line runs from the grid top through the header and all 30 rows.
        scene.line({ left + COLUMN_WIDTH, grid.top }, { left + COLUMN_WIDTH, grid.top + header + row_height * ROWS }, 1,
            colors.border);
    }
    scene.line({ grid.left, grid.top + header }, { content_right, grid.top + header }, 1.5,
        surface::edge_on(theme, colors.surface));
    for (int row = 0; row < ROWS; ++row) {
        double const top = grid.top + header + row_height * row;
        if (row % 2 == 1)
            scene.fill_rect({ grid.left, top, content_right, top + row_height }, paint::with_alpha(colors.hover_ink, 8));
        for (int column = 0; column < COLUMNS; ++column) {
            double const left = grid.left + COLUMN_WIDTH * column;
            std::string const value = cell_text(row, column);
            Point const origin { left + 10, top + (row_height - line) / 2 };
            // Numeric columns are right-aligned 10 px from the column's right edge; the max keeps
            // a wide number from starting left of the usual 10 px left padding.
            if (column % 4 == 0) {
                double const width = text.measure(value, TEXT_SIZE).width;
                text.draw_text(scene, value, TEXT_SIZE, paint::mix(colors.text, colors.kind_d, 0.25),
                    { std::max(left + COLUMN_WIDTH - 10 - width, left + 10), origin.y });
            } else {
                // Other columns get a maximum width of 84 − 20 = 64.
                text.draw_text(scene, value, TEXT_SIZE, colors.text, origin, COLUMN_WIDTH - 20);
            }
        }
    }
    // Closes the clip opened before the header, so the outline stroke is drawn outside the clip
    // layer.
    scene.pop_layer();
    scene.stroke_rect(grid, 1, colors.border);
}

} // namespace bench
