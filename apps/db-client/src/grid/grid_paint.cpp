/*
 * Draws a query result grid into a scene. A result with no columns gets only a message. Otherwise
 * a GridPainter built for this one frame paints the header, column lines, rows, scrollbars and
 * border, and the value panel is drawn after it when open. The painter computes the visible column
 * spans, the count of row slots, the line height and the columns' right edge once in its
 * constructor. Each paint step then reads these together with the ResultGrid's scroll, hover,
 * selection and sort state. Rows are fetched through displayed_row, so sorted and paged results
 * paint the same way, and rows not yet loaded get placeholder bars.
 */
#include "result_grid.hpp"

#include <algorithm>
#include <cstdint>
#include <variant>

#include "grid_text.hpp"
#include "value_panel.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {

namespace {

using vesk_ui::Color;
using vesk_ui::Rect;

constexpr double EMPTY_TEXT_SIZE = 14;
constexpr double CELL_INSET = 10;
// Both alphas apply to hover_ink. The stronger one marks the hovered row and placeholder bars; the
// fainter one stripes odd rows and fills scrollbar tracks.
constexpr std::uint8_t HOVER_ALPHA = 18;
constexpr std::uint8_t STRIPE_ALPHA = 8;
/// Numbers are tinted this far toward kind colour D.
constexpr double NUMBER_TINT = 0.25;

/// Numbers are right-aligned and tinted; in a decimal column its texts are numbers too.
bool is_number(CellValue const& cell, ValueKind kind)
{
    // Integers and doubles always count as numbers. A string counts as one only when the column's
    // kind is Decimal, so such text is right-aligned and tinted like a number.
    return std::holds_alternative<std::int64_t>(cell) || std::holds_alternative<double>(cell)
        || (kind == ValueKind::Decimal && std::holds_alternative<std::string>(cell));
}

/// Paints one frame of a grid that has columns, inside a clip layer.
class GridPainter {
public:
    // m_content_right is where the columns end on screen, capped at the grid's right edge.
    // Example: left 0, scroll 100, widths summing to 500 and right edge 800 give min(400, 800) =
    // 400. Row bands and the header rule then stop at 400 instead of running into empty space.
    GridPainter(ResultGrid const& grid, vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text,
        vesk_ui::Theme const& theme, QueryResult const& result)
        : m_grid(grid)
        , m_scene(scene)
        , m_text(text)
        , m_theme(theme)
        , m_colors(theme.colors)
        , m_result(result)
        , m_spans(visible_columns(grid))
        , m_visible(visible_rows(grid))
        , m_line(text.measure("Ag", GRID_TEXT_SIZE).height)
        , m_content_right(std::min(grid.rect.left - grid.horizontal_scroll + total_width(grid), grid.rect.right))
    {
    }

    // Header, column lines, header rule and rows are drawn inside a clip on the grid rect, so
    // scrolled content never spills outside it. pop_layer ends that clip before the scrollbars and
    // border are drawn on the grid's edges.
    void paint() const
    {
        m_scene.push_clip(rect());
        header();
        column_lines();
        // The rule under the header runs from the grid's left edge to where the columns end, 1.5
        // wide, in the theme's edge colour for the surface.
        m_scene.line({ rect().left, header_bottom() }, { m_content_right, header_bottom() }, 1.5,
            vesk_ui::surface::edge_on(m_theme, m_colors.surface));
        rows();
        m_scene.pop_layer();
        scrollbar();
        row_scrollbar();
        m_scene.stroke_rect(rect(), 1, m_colors.border);
    }

private:
    void header() const
    {
        m_scene.fill_rect({ rect().left, rect().top, rect().right, header_bottom() }, header_fill(m_theme));
        double const top = rect().top + (m_grid.header_height - m_line) / 2;
        for (ColumnSpan const& span : m_spans) {
            // Widths from another result may name more columns than this one has.
            if (span.column >= m_result.columns.size())
                break;
            std::string label = grid_column_label(m_result.columns[span.column]);
            // Only the sorted column's label gets the direction mark.
            if (m_grid.sort == span.column)
                label += sort_mark(m_grid.ascending);
            // The last argument is the span width less an inset on each side, the room the label
            // is given.
            m_text.draw_text(m_scene, label, GRID_TEXT_SIZE, m_colors.text, { span.left + CELL_INSET, top },
                span.width - 2 * CELL_INSET);
        }
    }

    void column_lines() const
    {
        // Lines run down to the bottom of the last row slot or the grid bottom, whichever is
        // higher. Example: header bottom 30, row_height 26 and 10 slots give 290. Slots past the
        // last row still count.
        double const bottom
            = std::min(header_bottom() + m_grid.row_height * double(m_visible), rect().bottom);
        for (ColumnSpan const& span : m_spans) {
            double const x = span.left + span.width;
            m_scene.line({ x, rect().top }, { x, bottom }, 1, m_colors.border);
        }
    }

    void rows() const
    {
        for (std::size_t index = 0; index < m_visible; ++index) {
            std::size_t const display = m_grid.first_row + index;
            // A result shorter than the slots stops here and leaves blank space below.
            if (display >= display_row_count(m_grid))
                break;
            double const top = header_bottom() + double(index) * m_grid.row_height;
            // A null row is one the paged window does not hold yet.
            if (Row const* cells = displayed_row(m_grid, m_result, display))
                row(display, *cells, top);
            else
                placeholder(display, top);
        }
    }

    /// A row not read yet: a faint bar in each cell, for the moment until its page arrives.
    void placeholder(std::size_t display, double top) const
    {
        // Odd rows stripe exactly as loaded rows do, so a page arriving does not shift the
        // pattern.
        if (display % 2 == 1)
            m_scene.fill_rect({ rect().left, top, m_content_right, top + m_grid.row_height },
                vesk_ui::paint::with_alpha(m_colors.hover_ink, STRIPE_ALPHA));
        double const bar_top = top + m_grid.row_height / 2 - 3;
        for (ColumnSpan const& span : m_spans) {
            // Bars are 6 tall, centred on the row, and at most 60 wide. Cells whose usable width
            // is 4 or less get no bar.
            double const width = std::min(span.width - 2 * CELL_INSET, 60.0);
            if (width > 4)
                m_scene.fill_rounded_rect({ span.left + CELL_INSET, bar_top, span.left + CELL_INSET + width, bar_top + 6 }, 3,
                    vesk_ui::paint::with_alpha(m_colors.hover_ink, HOVER_ALPHA));
        }
    }

    void row(std::size_t display, Row const& cells, double top) const
    {
        Rect const band { rect().left, top, m_content_right, top + m_grid.row_height };
        // Hover takes precedence over the stripe, so a hovered odd row is not tinted twice.
        if (m_grid.hover == display)
            m_scene.fill_rect(band, vesk_ui::paint::with_alpha(m_colors.hover_ink, HOVER_ALPHA));
        else if (display % 2 == 1)
            m_scene.fill_rect(band, vesk_ui::paint::with_alpha(m_colors.hover_ink, STRIPE_ALPHA));
        // The selection is drawn after the band but before the text, so cell text stays readable
        // on top of it.
        selected_cells(display, top);
        double const text_top = top + (m_grid.row_height - m_line) / 2;
        for (ColumnSpan const& span : m_spans) {
            // Cells missing from a short row stay blank.
            if (span.column < cells.size())
                cell(cells[span.column], span, text_top);
        }
    }

    /// The selection's tint over the row's selected cells, and a frame around the focus cell.
    void selected_cells(std::size_t display, double top) const
    {
        if (!m_grid.selection)
            return;
        GridSelection const& selection = *m_grid.selection;
        // The row and column ranges use the min and max of anchor and focus, so a selection
        // dragged upward or leftward covers the same rectangle.
        if (display < std::min(selection.anchor.row, selection.focus.row) || display > std::max(selection.anchor.row, selection.focus.row))
            return;
        std::size_t const first = std::min(selection.anchor.column, selection.focus.column);
        std::size_t const last = std::max(selection.anchor.column, selection.focus.column);
        for (ColumnSpan const& span : m_spans) {
            if (span.column < first || span.column > last)
                continue;
            Rect const area { span.left, top, span.left + span.width, top + m_grid.row_height };
            m_scene.fill_rect(area, m_colors.selected);
            // The focus frame is inset by 1 so that the 1.5 stroke stays within its cell.
            if (selection.focus == CellPosition { display, span.column })
                m_scene.stroke_rect({ area.left + 1, area.top + 1, area.right - 1, area.bottom - 1 }, 1.5, m_colors.accent);
        }
    }

    void cell(CellValue const& value, ColumnSpan const& span, double text_top) const
    {
        std::string const shown = grid_cell_text(value);
        if (is_number(value, value_kind(m_result, span.column))) {
            double const width = m_text.measure(shown, GRID_TEXT_SIZE).width;
            // Numbers are right-aligned, but never start left of the left inset. Example: span
            // left 100, width 80 and text width 40 give x = 130; text width 90 gives 110, so the
            // text overflows to the right.
            double const x = std::max(span.left + span.width - CELL_INSET - width, span.left + CELL_INSET);
            m_text.draw_text(m_scene, shown, GRID_TEXT_SIZE, vesk_ui::paint::mix(m_colors.text, m_colors.kind_d, NUMBER_TINT),
                { x, text_top });
            return;
        }
        // NULL cells are drawn in the muted colour; all other non-numeric text uses the normal
        // text colour.
        Color const color = std::holds_alternative<NullCell>(value) ? m_colors.muted : m_colors.text;
        m_text.draw_text(m_scene, shown, GRID_TEXT_SIZE, color, { span.left + CELL_INSET, text_top },
            span.width - 2 * CELL_INSET);
    }

    void scrollbar() const
    {
        double const total = total_width(m_grid);
        double const range = total - rect().width();
        // The negated test also returns for a NaN range. A scrollbar appears only when the columns
        // overflow by more than half a unit.
        if (!(range > 0.5))
            return;
        Rect const track { rect().left, rect().bottom - 4, rect().right, rect().bottom - 1 };
        // The thumb's share of the track is the visible fraction, at least 0.08. Example: total
        // 2000, width 500 → 0.25.
        double const thumb_width = track.width() * std::clamp(rect().width() / total, 0.08, 1.0);
        // Scroll offset maps linearly onto the free track. Example: range 1500 and scroll 750 put
        // the thumb halfway along track width minus thumb width.
        double const thumb_left = rect().left + (m_grid.horizontal_scroll / range) * (track.width() - thumb_width);
        Rect const thumb { thumb_left, track.top, thumb_left + thumb_width, track.bottom };
        m_scene.fill_rounded_rect(track, bar_radius(track), vesk_ui::paint::with_alpha(m_colors.hover_ink, STRIPE_ALPHA));
        m_scene.fill_rounded_rect(thumb, bar_radius(thumb), m_colors.muted);
    }

    void row_scrollbar() const
    {
        // row_scrollbar_track returns a track only for paged grids with more rows than slots;
        // otherwise there is no bar.
        auto const track = row_scrollbar_track(m_grid);
        if (!track)
            return;
        double const rows = double(display_row_count(m_grid));
        double const shown = double(m_visible);
        // The thumb is at least 24 tall. Example: 1000 rows, 20 shown, track 400 → 8, raised to
        // 24.
        double const thumb_height = std::max(track->height() * std::min(shown / rows, 1.0), 24.0);
        // The floor of 1 avoids dividing by zero when every row fits. Example: 1000 − 20 = 980;
        // first_row 490 puts the thumb halfway down.
        double const range = std::max(rows - shown, 1.0);
        double const thumb_top = track->top + std::min(double(m_grid.first_row) / range, 1.0) * (track->height() - thumb_height);
        Rect const thumb { track->left + 2, thumb_top, track->right - 1, thumb_top + thumb_height };
        m_scene.fill_rounded_rect(*track, bar_radius(*track), vesk_ui::paint::with_alpha(m_colors.hover_ink, STRIPE_ALPHA));
        m_scene.fill_rounded_rect(thumb, bar_radius(thumb), m_colors.muted);
    }

    // Half the bar's thickness, capped at 1.5, so a bar 3 thick has fully rounded ends.
    static double bar_radius(Rect bar) { return std::min(std::min(bar.width(), 3.0) / 2, 1.5); }
    Rect const& rect() const { return m_grid.rect; }
    double header_bottom() const { return rect().top + m_grid.header_height; }

    ResultGrid const& m_grid;
    vesk_ui::Scene& m_scene;
    vesk_ui::TextRenderer const& m_text;
    vesk_ui::Theme const& m_theme;
    vesk_ui::Colors const& m_colors;
    QueryResult const& m_result;
    std::vector<ColumnSpan> const m_spans;
    std::size_t const m_visible;
    double const m_line;
    double const m_content_right;
};

} // namespace

void draw(ResultGrid const& grid, vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text,
    vesk_ui::Theme const& theme, QueryResult const& result)
{
    scene.fill_rect(grid.rect, theme.colors.surface);
    if (result.columns.empty()) {
        // returns_rows tells a query that produced an empty column list apart from a statement
        // that produces no rows at all.
        std::string_view const message = result.returns_rows ? "Query returned no columns." : "Statement executed.";
        text.draw_text(scene, message, EMPTY_TEXT_SIZE, theme.colors.muted, { grid.rect.left + 16, grid.rect.top + 16 });
        return;
    }
    // The painter is a temporary; nothing it computes outlives this frame.
    GridPainter(grid, scene, text, theme, result).paint();
    if (grid.panel_open)
        draw_value_panel(grid, scene, text, theme, result);
}

} // namespace db_client
