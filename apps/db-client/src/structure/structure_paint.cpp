/*
 * Draws one table's structure into a rectangle of the scene: a title, then each section's label,
 * heading band and rows. draw_structure builds a StructurePainter for a single call. Its
 * constructor measures the line heights once from the text renderer, and paint then walks the
 * sections from the top down, each helper returning the y where the next part starts. A section or
 * row whose top is at or below the rectangle's bottom is not drawn.
 */
#include "structure_view.hpp"

#include <algorithm>
#include <cstdint>

#include "kind_badge.hpp"
#include "result_grid.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {

namespace {

using vesk_ui::Color;

// These are the text sizes given to draw_text and measure.
constexpr double TITLE_SIZE = 16;
constexpr double SECTION_LABEL_SIZE = 11;
constexpr double HEADING_SIZE = 11.5;
constexpr double CELL_SIZE = 12.5;
// Vertical space added after each section's last row.
constexpr double SECTION_GAP = 18;
/// Cell texts start this far right of their column's offset.
constexpr double CELL_INSET = 6;
// Distance from the rectangle's left edge to the x where a row's kind badge is drawn.
constexpr double BADGE_OFFSET = 178;
// Alpha, out of 255, applied to hover_ink when filling striped rows.
constexpr std::uint8_t STRIPE_ALPHA = 8;

/// Paints one table's structure from the top of its rectangle down.
class StructurePainter {
public:
    StructurePainter(vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text, vesk_ui::Theme const& theme,
        vesk_ui::Rect rect)
        : m_scene(scene)
        , m_text(text)
        , m_theme(theme)
        , m_rect(rect)
        , m_row_height(std::max(line(CELL_SIZE) + 10, 26.0))
        , m_heading_height(std::max(line(HEADING_SIZE) + 12, 28.0))
        , m_title_height(std::max(line(TITLE_SIZE, vesk_ui::Font::UiStrong) + 10, 30.0))
        , m_label_height(std::max(line(SECTION_LABEL_SIZE) + 4, 18.0))
    {
    }

    void paint(TableInfo const& table) const
    {
        // The title is drawn before any bottom check, so it appears even in a very short
        // rectangle.
        m_text.draw_text(m_scene, structure_title(table), TITLE_SIZE, m_theme.colors.text,
            { m_rect.left + 4, m_rect.top }, std::nullopt, vesk_ui::Font::UiStrong);
        double y = m_rect.top + m_title_height;
        for (StructureSection const& section : structure_sections(table)) {
            if (y >= m_rect.bottom)
                return;
            // paint_section returns the bottom of its last row, and the gap goes below that before
            // the next section.
            y = paint_section(section, y) + SECTION_GAP;
        }
    }

private:
    /// Returns the bottom of the section's last row.
    double paint_section(StructureSection const& section, double y) const
    {
        double top = paint_headings(section, y);
        for (StructureRow const& row : section.rows) {
            // Rows stop at the bottom, and the returned top is the place where drawing stopped.
            if (top >= m_rect.bottom)
                break;
            paint_row(row, top);
            top += m_row_height;
        }
        return top;
    }

    /// Returns where the section's rows start.
    double paint_headings(StructureSection const& section, double y) const
    {
        vesk_ui::Colors const& colors = m_theme.colors;
        m_text.draw_text(m_scene, section.label, SECTION_LABEL_SIZE, colors.muted, { m_rect.left, y });
        double const top = y + m_label_height;
        double const bottom = top + m_heading_height;
        // The heading band spans the full width, just below the section label.
        m_scene.fill_rect({ m_rect.left, top, m_rect.right, bottom }, header_fill(m_theme));
        // Centres the text line in the band: with a 28-high band and a 15-high line, the text
        // starts 6.5 below the band's top.
        double const text_top = top + (m_heading_height - line(HEADING_SIZE)) / 2;
        for (StructureHeading const& heading : section.headings) {
            m_text.draw_text(
                m_scene, heading.label, HEADING_SIZE, colors.text, { m_rect.left + heading.offset + CELL_INSET, text_top });
        }
        // Rows start at the bottom of this line, which is the value returned.
        m_scene.line({ m_rect.left, bottom }, { m_rect.right, bottom }, 1, colors.border);
        return bottom;
    }

    void paint_row(StructureRow const& row, double top) const
    {
        if (row.striped) {
            // Striped rows get a faint full-width fill before the badge and text, so those draw on
            // top of it.
            m_scene.fill_rect({ m_rect.left, top, m_rect.right, top + m_row_height },
                vesk_ui::paint::with_alpha(m_theme.colors.hover_ink, STRIPE_ALPHA));
        }
        if (row.badge)
            draw_kind_badge(m_scene, m_text, m_theme, *row.badge, m_rect.left + BADGE_OFFSET, top + m_row_height / 2);
        double const text_top = top + (m_row_height - line(CELL_SIZE)) / 2;
        for (StructureCell const& cell : row.cells) {
            // Empty cells are skipped, so nothing is drawn for them.
            if (!cell.text.empty()) {
                m_text.draw_text(m_scene, cell.text, CELL_SIZE, tone_color(cell.tone),
                    { m_rect.left + cell.offset + CELL_INSET, text_top });
            }
        }
    }

    Color tone_color(StructureTone tone) const
    {
        vesk_ui::Colors const& colors = m_theme.colors;
        switch (tone) {
        case StructureTone::Text:
            return colors.text;
        case StructureTone::Muted:
            return colors.muted;
        case StructureTone::KindA:
            return colors.kind_a;
        case StructureTone::KindB:
            return colors.kind_b;
        case StructureTone::KindC:
            return colors.kind_c;
        case StructureTone::KindD:
            return colors.kind_d;
        }
        // Reached only for a value outside the listed tones, and then the plain text colour is
        // used.
        return colors.text;
    }

    double line(double size, vesk_ui::Font font = vesk_ui::Font::Ui) const
    {
        // "Ag" has both an ascender and a descender, so its measured height serves as the line
        // height for a given size and font.
        return m_text.measure("Ag", size, font).height;
    }

    vesk_ui::Scene& m_scene;
    vesk_ui::TextRenderer const& m_text;
    vesk_ui::Theme const& m_theme;
    vesk_ui::Rect const m_rect;
    double const m_row_height;
    double const m_heading_height;
    double const m_title_height;
    double const m_label_height;
};

} // namespace

void draw_structure(vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text, vesk_ui::Theme const& theme,
    vesk_ui::Rect rect, TableInfo const& table)
{
    // A new painter for each call, which holds references to the scene, renderer and theme only
    // while it paints.
    StructurePainter(scene, text, theme, rect).paint(table);
}

} // namespace db_client
