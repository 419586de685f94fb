/*
 * Paints the schema sidebar for one frame. draw first derives the row and header heights from
 * measured text, fetches only the visible window of rows starting at `scroll`, and stores those
 * rows and the tree's total row count in the tree. A TreePainter then draws the header, each row
 * stacked below the header, and the keyboard cursor's outline while the tree has focus. Rows are
 * painted from their own values plus the tree's expansion, selection and last pointer position.
 * Every piece of text is centred on its row using the measured height of "Ag" at its size.
 */
#include "schema_tree.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "kind_badge.hpp"
#include "overloaded.hpp"
#include "shown_text.hpp"
#include "vesk_ui/row_scroll.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {

namespace {

using vesk_ui::Color;

constexpr double HEADER_SIZE = 10;
constexpr double REFRESH_MARK_SIZE = 12;
constexpr std::string_view REFRESH_MARK = "↻";
constexpr double NAME_SIZE = 12.5;
constexpr double SCHEMA_MARK_SIZE = 11;
constexpr double TABLE_COUNT_SIZE = 11;
constexpr double TABLE_MARK_SIZE = 10;
constexpr double ICON_SIZE = 12;
constexpr double ROW_COUNT_SIZE = 10.5;
constexpr double COLUMN_LABEL_SIZE = 11.5;
/// Highlights and hover stop this far inside the tree's edges.
constexpr double INSET = 4;
// The alpha for the hover wash, out of 255.
constexpr std::uint8_t HOVER_ALPHA = 18;

std::string_view disclosure(bool expanded) { return expanded ? "▾" : "▸"; }

/// Paints the tree's header and rows for one frame.
class TreePainter {
public:
    // The painter holds references only, so it must not outlive the arguments; draw keeps it local
    // to one call.
    TreePainter(SchemaTree const& tree, vesk_ui::TextRenderer const& text, vesk_ui::Scene& scene,
        vesk_ui::Theme const& theme)
        : m_tree(tree)
        , m_text(text)
        , m_scene(scene)
        , m_colors(theme.colors)
        , m_theme(theme)
    {
    }

    void header() const
    {
        double const top = m_tree.rect.top + (m_tree.header_height - height_at(HEADER_SIZE)) / 2;
        m_text.draw_text(m_scene, "SCHEMA", HEADER_SIZE, m_colors.muted, { left() + 14, top });
        vesk_ui::Rect const refresh = refresh_control_rect(m_tree);
        // With no pointer recorded yet, nothing is shown as hovered.
        bool const hovered = m_tree.pointer && refresh.contains(*m_tree.pointer);
        if (hovered)
            m_scene.fill_rounded_rect(refresh, 4, vesk_ui::paint::with_alpha(m_colors.hover_ink, HOVER_ALPHA));
        vesk_ui::TextSize const mark = m_text.measure(REFRESH_MARK, REFRESH_MARK_SIZE);
        m_text.draw_text(m_scene, REFRESH_MARK, REFRESH_MARK_SIZE, hovered ? m_colors.accent : m_colors.muted,
            { refresh.center().x - mark.width / 2, refresh.center().y - mark.height / 2 });
    }

    void row(TreeRow const& row, double top) const
    {
        std::visit(Overloaded {
                       [&](tree_row::Schema const& schema) { schema_row(schema, top); },
                       [&](tree_row::Table const& table) { table_row(table, top); },
                       [&](tree_row::Column const& column) { column_row(column, top); },
                   },
            row);
    }

    /// Outlines the keyboard's row.
    void cursor(double top) const
    {
        // The radius is half of the smaller of the inset width and the row height, capped at 5: a
        // 24-high row in a 200-wide tree gets 5.
        double const radius = std::min(std::min(width() - 2 * INSET, m_tree.row_height) / 2, 5.0);
        m_scene.stroke_rounded_rect(
            { left() + INSET, top, right() - INSET, top + m_tree.row_height }, radius, 1.5, m_colors.accent);
    }

private:
    void schema_row(tree_row::Schema const& row, double top) const
    {
        bool const expanded = m_tree.expanded_schemas.contains(row.schema);
        text_at(disclosure(expanded), SCHEMA_MARK_SIZE, m_colors.muted, left() + 8, top);
        text_at(row.schema, NAME_SIZE, m_colors.text, left() + 24, top);
        // The table count is drawn muted, its right edge 12 units inside the tree's right edge.
        right_aligned(std::to_string(row.table_count), TABLE_COUNT_SIZE, right() - 12, top);
    }

    void table_row(tree_row::Table const& row, double top) const
    {
        // A selected table is highlighted instead of hovered. Schema rows get neither highlight.
        if (m_tree.selected == row.table)
            highlight(top, m_colors.selected);
        else if (is_hovered(top))
            highlight(top, vesk_ui::paint::with_alpha(m_colors.hover_ink, HOVER_ALPHA));
        bool const expanded = m_tree.expanded_tables.contains(row.table);
        text_at(disclosure(expanded), TABLE_MARK_SIZE, m_colors.muted, left() + 18, top);
        text_at(row.is_view ? "◫" : "▦", ICON_SIZE, row.is_view ? m_colors.kind_d : m_colors.accent, left() + 32, top);
        // The name is cut 94 units short of the tree's width, but never below 24: a 250-wide tree
        // allows 156.
        text_at(row.table.table, NAME_SIZE, m_colors.text, left() + 50, top, std::max(width() - 94, 24.0));
        if (!row.count_label.empty())
            right_aligned(row.count_label, ROW_COUNT_SIZE, right() - 14, top);
    }

    void column_row(tree_row::Column const& row, double top) const
    {
        if (is_hovered(top))
            highlight(top, vesk_ui::paint::with_alpha(m_colors.hover_ink, HOVER_ALPHA));
        // The badge's left edge sits 34 in, and it is centred on the middle of the row.
        draw_kind_badge(m_scene, m_text, m_theme, row.kind, left() + 34, top + m_tree.row_height / 2);
        text_at(row.label, COLUMN_LABEL_SIZE, m_colors.text, left() + 58, top, std::max(width() - 68, 24.0));
    }

    void highlight(double top, Color color) const
    {
        double const radius = std::min(std::min(width() - 2 * INSET, m_tree.row_height) / 2, 5.0);
        m_scene.fill_rounded_rect(
            { left() + INSET, top, right() - INSET, top + m_tree.row_height }, radius, color);
    }

    bool is_hovered(double top) const
    {
        if (!m_tree.pointer)
            return false;
        vesk_ui::Point const at = *m_tree.pointer;
        // The bounds are half-open, so a pointer exactly on the line between two rows hovers only
        // the lower one.
        return at.x >= left() + INSET && at.x < right() - INSET && at.y >= top && at.y < top + m_tree.row_height;
    }

    /// Draws a text vertically centred in the row starting at `top`.
    void text_at(std::string_view text, double size, Color color, double x, double top,
        std::optional<double> max_width = std::nullopt) const
    {
        double const y = top + (m_tree.row_height - height_at(size)) / 2;
        // Names come from the database: cut, and with their controls made visible.
        m_text.draw_text(m_scene, shown_text(text), size, color, { x, y }, max_width);
    }

    /// A muted count whose right edge is at `right_edge`.
    void right_aligned(std::string const& text, double size, double right_edge, double top) const
    {
        text_at(text, size, m_colors.muted, right_edge - m_text.measure(text, size).width, top);
    }

    // "Ag" is measured instead of the actual text, so every text of a given size centres at the
    // same height whatever letters it holds.
    double height_at(double size) const { return m_text.measure("Ag", size).height; }
    double left() const { return m_tree.rect.left; }
    double right() const { return m_tree.rect.right; }
    double width() const { return m_tree.rect.width(); }

    SchemaTree const& m_tree;
    vesk_ui::TextRenderer const& m_text;
    vesk_ui::Scene& m_scene;
    vesk_ui::Colors const& m_colors;
    vesk_ui::Theme const& m_theme;
};

} // namespace

void draw(SchemaTree& tree, vesk_ui::TextRenderer const& text, vesk_ui::Scene& scene, Catalog const& catalog,
    vesk_ui::Theme const& theme)
{
    // Row height is the name text's height plus 8, and at least 24: text 18 high gives rows 26
    // high.
    tree.row_height = std::max(text.measure("Ag", NAME_SIZE).height + 8, 24.0);
    tree.header_height = std::max(text.measure("Ag", HEADER_SIZE).height + 12, 26.0);
    std::size_t const visible = vesk_ui::rows::visible_rows(tree.rect.height(), tree.header_height, tree.row_height);
    // A scroll at or past the tree's end gives an empty window, but the total row count is still
    // measured.
    TreeWindow window = tree_window(tree, catalog, tree.scroll, visible);
    tree.row_count = window.row_count;
    // These rows and row_count are the "last draw" that scroll_by limits scrolling to.
    tree.rows = std::move(window.rows);

    TreePainter const painter(tree, text, scene, theme);
    painter.header();
    double const first_top = tree.rect.top + tree.header_height;
    for (std::size_t index = 0; index < tree.rows.size(); ++index) {
        double const top = first_top + double(index) * tree.row_height;
        painter.row(tree.rows[index], top);
        // The cursor is an index into the whole tree, so a cursor scrolled out of view draws no
        // outline.
        if (tree.focused && tree.cursor == tree.scroll + index)
            painter.cursor(top);
    }
}

} // namespace db_client
