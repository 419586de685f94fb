/*
 * Draws the left sidebar inside one clip: a "CONNECTIONS" heading, one row per saved connection
 * (or a two-line hint when there are none), a "New connection" button below them, then the schema
 * tree. Every clickable area drawn is recorded in m_hits, so pointer handling tests against what
 * was last painted. Connection rows and remove buttons are appended here and never reset here.
 * draw_connection_row paints one row. draw_sidebar_toggle paints the toolbar button that opens or
 * closes the sidebar, and clears its hit rect when it is hidden.
 */
#include "db_client_app.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

// The first row starts below the heading drawn at top+14. The 44 pitch against the 40 height
// leaves a 4-pixel gap: row 0 spans top+32..top+72 and row 1 spans top+76..top+116.
constexpr double ROW_TOP = 32;
constexpr double ROW_PITCH = 44;
constexpr double ROW_HEIGHT = 40;
// Advance past the two hint lines, which are drawn at y+2 and y+22.
constexpr double EMPTY_HINT = 52;

// An engine value outside these three cases falls through to an empty label.
std::string_view engine_badge(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return "lite";
    case Engine::Postgres:
        return "pg";
    case Engine::Mysql:
        return "sql";
    }
    return {};
}

// The muted colour is the fallback for an engine outside the three cases.
Color engine_colour(Theme const& theme, Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return theme.colors.kind_d;
    case Engine::Postgres:
        return theme.colors.kind_c;
    case Engine::Mysql:
        return theme.colors.kind_a;
    }
    return theme.colors.muted;
}

// Two diagonals, each spanning 2*half on both axes. The remove button and the open sidebar's
// toggle both use this.
void draw_cross(Scene& scene, Point centre, double half, double width, Color color)
{
    scene.line({ centre.x - half, centre.y - half }, { centre.x + half, centre.y + half }, width, color);
    scene.line({ centre.x - half, centre.y + half }, { centre.x + half, centre.y - half }, width, color);
}

} // namespace

void DbClientApp::draw_sidebar(DrawContext& context)
{
    Theme const& theme = context.theme;
    Rect const sidebar = m_rects.sidebar;
    // This clip is closed by the pop_layer at the end, so the tree drawn at the end is clipped to
    // the sidebar too.
    context.scene.push_clip(sidebar);
    context.scene.fill_rect(sidebar, chrome::shell::panel_ground(theme));
    context.scene.line({ sidebar.right - 0.5, sidebar.top }, { sidebar.right - 0.5, sidebar.bottom }, 1,
        chrome::shell::panel_border(theme));
    context.text.draw_text(context.scene, "CONNECTIONS", 10, theme.colors.muted, { sidebar.left + 14, sidebar.top + 14 });
    double y = sidebar.top + ROW_TOP;
    auto const& connections = m_session.connections();
    for (std::size_t index = 0; index < connections.size(); ++index) {
        Rect const row { sidebar.left + 8, y, sidebar.right - 8, y + ROW_HEIGHT };
        draw_connection_row(context, index, row);
        // Each hit rect is stored with the same index used into m_session.connections().
        m_hits.connection_rows.emplace_back(index, row);
        y += ROW_PITCH;
    }
    // With no rows, y has not moved, so the hint starts at top+32.
    if (connections.empty()) {
        context.text.draw_text(context.scene, "No connections yet", 12, theme.colors.text, { sidebar.left + 14, y + 2 });
        context.text.draw_text(
            context.scene, "Add one to get started.", 11, theme.colors.muted, { sidebar.left + 14, y + 22 });
        y += EMPTY_HINT;
    }
    // The button sits below the rows or the hint. With 2 connections, y = top+32+88 = top+120, so
    // the button spans top+120..top+150.
    Rect const button { sidebar.left + 8, y, sidebar.right - 8, y + 30 };
    if (button.contains(m_pointer))
        context.scene.fill_rounded_rect(button, m_metrics.radius, paint::with_alpha(theme.colors.hover_ink, 16));
    // The label is centred vertically by subtracting half its measured height from the button's
    // centre.
    double const label_height = context.text.measure("+  New connection", 12).height;
    context.text.draw_text(context.scene, "+  New connection", 12, theme.colors.accent,
        { button.left + 12, button.center().y - label_height / 2 });
    m_hits.new_connection = button;
    db_client::draw(m_tree, context.text, context.scene, m_session.catalog(), theme);
    context.scene.pop_layer();
}

void DbClientApp::draw_connection_row(DrawContext& context, std::size_t index, Rect row)
{
    Theme const& theme = context.theme;
    SavedConnection const& connection = m_session.connections()[index];
    // A row can be both active and hovered; the active fill wins.
    bool const active = index == m_session.active_index();
    bool const hovered = m_hovered_row == index;
    if (active)
        context.scene.fill_rounded_rect(row, m_metrics.radius, theme.colors.selected);
    else if (hovered)
        context.scene.fill_rounded_rect(row, m_metrics.radius, paint::with_alpha(theme.colors.hover_ink, 16));
    // The keyboard cursor's outline is drawn over either fill. It is inset by 1 so the 1.5-wide
    // stroke stays inside the row.
    if (keyboard_region() == Region::Connections && index == m_connection_cursor)
        context.scene.stroke_rounded_rect(row.inset(1), m_metrics.radius, 1.5, theme.colors.accent);

    // A 22-pixel badge 9 below the row top leaves 9 below it as well, within the 40-pixel row.
    Rect const badge = Rect::from_size({ row.left + 8, row.top + 9 }, { 22, 22 });
    Color const badge_fill = engine_colour(theme, connection.engine);
    context.scene.fill_rounded_rect(badge, 5, badge_fill);
    std::string_view const mark = engine_badge(connection.engine);
    TextSize const mark_size = context.text.measure(mark, 10, Font::UiStrong);
    context.text.draw_text(context.scene, mark, 10, theme.colors.on_surface(badge_fill),
        { badge.center().x - mark_size.width / 2, badge.center().y - mark_size.height / 2 }, std::nullopt,
        Font::UiStrong);

    // Text starts at left+46, past the badge, and its width is capped at row width minus 56,
    // leaving room at the right for the dot or the remove cross.
    double const width = row.width() - 56;
    context.text.draw_text(context.scene, connection.name, 13, theme.colors.text, { row.left + 46, row.top + 6 }, width);
    std::string target = connection_target_label(connection);
    // Only the active row asks the session for encryption. Other rows get nullopt, so no prefix is
    // added.
    if (auto const encryption = active ? m_session.encryption() : std::nullopt)
        target = encryption_label(*encryption) + " · " + target;
    context.text.draw_text(context.scene, target, 10.5, theme.colors.muted, { row.left + 46, row.top + 22 }, width);

    // A hovered row that is not a sample shows a remove cross instead of the status dot and
    // returns early. Sample connections never get a remove hit rect.
    if (hovered && !connection.is_sample) {
        Rect const remove { row.right - 26, row.top + 4, row.right - 6, row.top + 24 };
        bool const on_remove = remove.contains(m_pointer);
        if (on_remove)
            context.scene.fill_rounded_rect(remove, 5, theme.colors.error);
        draw_cross(context.scene, remove.center(), 4, 1.5, on_remove ? theme.colors.on_accent : theme.colors.muted);
        m_hits.remove_buttons.emplace_back(index, remove);
        return;
    }
    // The dot is error when the active connection was lost, success when it is active and
    // connected, and the border colour otherwise.
    bool const live = active && m_session.connected();
    Color dot = live ? theme.colors.success : theme.colors.border;
    if (active && m_session.connection_lost())
        dot = theme.colors.error;
    context.scene.fill_circle({ row.right - 12, row.top + 12 }, 3.5, dot);
}

void DbClientApp::draw_sidebar_toggle(DrawContext& context)
{
    // The toggle shows in a narrow window or while the sidebar is less than fully revealed; 0.999
    // tolerates an animation that ends just short of 1. Otherwise its hit rect is emptied, so a
    // click where it was finds nothing.
    bool const shown = is_narrow(rect()) || m_sidebar.reveal < 0.999;
    if (!shown) {
        m_hits.sidebar_toggle = {};
        return;
    }
    Rect const content = m_rects.content;
    double const size = m_metrics.button;
    Rect const button
        = Rect::from_size({ content.left + 10, content.top + (m_metrics.toolbar - size) / 2 }, { size, size });
    surface::card(context.scene, context.theme, button, m_metrics.radius);
    Color const ink = context.theme.colors.text;
    Point const centre = button.center();
    // The cross shows once the sidebar is more than half revealed; below that, three bars at dy
    // -5, 0 and 5.
    if (m_sidebar.reveal > 0.5) {
        draw_cross(context.scene, centre, 5, 1.6, ink);
    } else {
        for (double dy : { -5.0, 0.0, 5.0 })
            context.scene.line({ centre.x - 7, centre.y + dy }, { centre.x + 7, centre.y + dy }, 1.6, ink);
    }
    m_hits.sidebar_toggle = button;
}

} // namespace db_client::app
