/*
 * Picks a theme colour for each column kind and paints the small rounded square that marks a
 * column's kind. draw_kind_badge fills the badge with kind_color, then measures the kind's mark at
 * a fixed text size and centres it in the square, in the ink that `on_surface` gives for that
 * fill.
 */
#include "kind_badge.hpp"

#include <algorithm>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {

namespace {

// The mark's text size stays fixed whatever badge size the theme gives, so only the badge itself
// scales with the theme.
constexpr double MARK_SIZE = 10;

} // namespace

vesk_ui::Color kind_color(ColumnKind kind, vesk_ui::Theme const& theme)
{
    vesk_ui::Colors const& colors = theme.colors;
    switch (kind) {
    case ColumnKind::Integer:
        return colors.kind_d;
    case ColumnKind::Real:
        return colors.kind_a;
    case ColumnKind::Text:
        return colors.kind_b;
    case ColumnKind::Boolean:
        return colors.kind_c;
    case ColumnKind::Temporal:
        return vesk_ui::paint::mix(colors.kind_d, colors.kind_a, 0.5);
    case ColumnKind::Numeric:
        return colors.accent;
    case ColumnKind::Blob:
    // Blob, Other and any value the switch does not list fall out of it to the muted colour below.
    case ColumnKind::Other:
        break;
    }
    return colors.muted;
}

void draw_kind_badge(vesk_ui::Scene& scene, vesk_ui::TextRenderer const& text, vesk_ui::Theme const& theme,
    ColumnKind kind, double left, double center_y)
{
    double const size = theme.metrics.badge_size;
    vesk_ui::Rect const badge { left, center_y - size / 2, left + size, center_y + size / 2 };
    vesk_ui::Color const fill = kind_color(kind, theme);
    // The corner radius is half the size, capped at 4: a 6-unit badge gets radius 3, a 16-unit
    // badge radius 4.
    scene.fill_rounded_rect(badge, std::min(size / 2, 4.0), fill);
    std::string_view const mark = column_kind_mark(kind);
    vesk_ui::TextSize const measured = text.measure(mark, MARK_SIZE);
    // The mark starts half the leftover space in from each edge: with size 16 and a mark 6 wide, x
    // is left + 5.
    text.draw_text(scene, mark, MARK_SIZE, theme.colors.on_surface(fill),
        { left + (size - measured.width) / 2, badge.top + (size - measured.height) / 2 });
}

} // namespace db_client
