/*
 * Paints the workspace each frame and records where things landed. draw() lays out again only when
 * the measured metrics change, refreshes grids whose session generations moved, and clears the hit
 * areas. It then paints back to front, so each later layer covers the earlier ones: tab toolbar,
 * current page, scrim, sidebar, toggle, focus ring, status bubble, query-page menus, card, dialog,
 * palette. Hit areas and button places are rebuilt while painting, so input handling and the
 * accessibility tree see the latest frame's positions.
 */
#include <algorithm>
#include <cmath>

#include "db_client_app.hpp"
#include "results_tabs.hpp"
#include "status_text.hpp"
#include "structure_view.hpp"
#include "vesk_ui/button.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

/// The most lines of an error drawn over the results.
constexpr std::size_t ERROR_LINES = 8;
// The status pill's text size, used both to measure it and to draw it so the two agree.
constexpr double BUBBLE_TEXT = 11.5;

/// The text drawn with its line box vertically centred on `middle`.
void draw_centred(DrawContext& context, std::string_view text, double size, Color color, double left, double middle,
    std::optional<double> width = std::nullopt, Font font = Font::Ui)
{
    // draw_text takes a top edge, so half the measured height is subtracted: a middle of 40 with
    // height 16 puts the top at 32.
    double const height = context.text.measure(text, size, font).height;
    context.text.draw_text(context.scene, text, size, color, { left, middle - height / 2 }, width, font);
}

Color hover_fill(Theme const& theme) { return paint::with_alpha(theme.colors.hover_ink, 16); }

} // namespace

void DbClientApp::draw(DrawContext& context)
{
    WorkspaceMetrics const metrics = measure_metrics(context.text, context.theme);
    // Layout runs only when the metrics measured from the text renderer and theme differ from the
    // stored ones.
    if (metrics != m_metrics) {
        m_metrics = metrics;
        lay_out();
    }
    prepare_grids(context.text);
    // Emptied every frame because the drawing steps fill it, tabs through emplace_back, and areas
    // from the previous frame would otherwise remain.
    m_hits = {};
    draw_toolbar(context);
    draw_page(context);
    if (!m_rects.scrim.is_empty()) {
        // Scrim opacity follows the reveal, clamped to 0..1, scaled to 128 and rounded, so a
        // reveal of 0.5 gives alpha 64.
        auto const alpha = std::uint8_t(std::lround(std::clamp(m_sidebar.reveal, 0.0, 1.0) * 128));
        context.scene.fill_rect(m_rects.scrim, paint::with_alpha(context.theme.colors.scrim, alpha));
    }
    m_tree.focused = keyboard_region() == Region::Tree;
    // A reveal at or under 0.001 counts as closed and skips the sidebar, though the toggle is
    // still drawn.
    if (m_sidebar.reveal > 0.001)
        draw_sidebar(context);
    draw_sidebar_toggle(context);
    draw_focus_ring(context);
    draw_status_bubble(context);
    if (shows_query_page()) {
        m_resize_menu.draw(context);
        m_snippets_menu.draw(context);
    }
    m_card.draw(context);
    if (m_dialog.is_open())
        m_dialog.draw(context);
    m_palette.draw(context);
}

Rect DbClientApp::region_rect(Region region) const
{
    switch (region) {
    case Region::Connections:
        // The connections part spans the sidebar from its top down to where the schema tree
        // starts.
        return { m_rects.sidebar.left, m_rects.sidebar.top, m_rects.sidebar.right, m_rects.schema_tree.top };
    case Region::Tree:
        return m_rects.schema_tree;
    case Region::Editor:
        return m_rects.editor;
    case Region::Results:
        return m_session.results_tab() == ResultsTab::Data ? m_rects.data_grid : m_rects.results;
    }
    // Reached only by a region not listed above; the empty rect is skipped by draw_focus_ring,
    // since its width is not over 4.
    return {};
}

void DbClientApp::draw_focus_ring(DrawContext& context)
{
    if (m_session.connections().empty())
        return;
    Rect const area = region_rect(keyboard_region());
    // Areas of 4 or less on either side get no ring, and the ring is drawn one unit inside the
    // area.
    if (area.width() > 4 && area.height() > 4)
        context.scene.stroke_rounded_rect(area.inset(1), m_metrics.radius, 2, context.theme.colors.accent);
}

void DbClientApp::prepare_grids(TextRenderer const& text)
{
    // A grid is rebuilt only when the session's generation counter differs from the one the grid
    // last took. The query grid takes the whole result. The data grid resets its columns through
    // set_result only when data_order_generation changed, but takes its page of rows on every new
    // page.
    if (auto const& result = m_session.current_result();
        result && m_query_grid_generation != m_session.result_generation()) {
        set_result(m_query_grid, *result, text);
        m_query_grid_generation = m_session.result_generation();
    }
    if (auto const& page = m_session.current_page(); page && m_data_grid_generation != m_session.page_generation()) {
        if (m_data_grid_table != m_session.data_order_generation())
            set_result(m_data_grid, *page, text);
        m_data_grid_table = m_session.data_order_generation();
        // The total is the browse's row count when the session has a browse, else the page's own
        // count; with the first row it tells the grid where this page sits.
        auto const total = m_session.browse() ? m_session.browse()->row_count() : page->rows.size();
        set_paged_rows(m_data_grid, *page, PagedRows { std::size_t(total), std::size_t(m_session.page_first_row()) }, text);
        m_data_grid_generation = m_session.page_generation();
    }
}

void DbClientApp::draw_toolbar(DrawContext& context)
{
    Theme const& theme = context.theme;
    Rect const content = m_rects.content;
    double const toolbar_bottom = content.top + m_metrics.toolbar;
    context.scene.fill_rect(content, theme.colors.surface);
    context.scene.line({ content.left, toolbar_bottom }, { content.right, toolbar_bottom }, 1,
        surface::edge_on(theme, theme.colors.surface));

    bool const toggle_shown = is_narrow(rect()) || m_sidebar.reveal < 0.999;
    // Tabs start 8 from the left, shifted right by the toggle button's width plus 14 under the
    // same test accessibility() uses.
    double left = content.left + 8 + (toggle_shown ? m_metrics.button + 14 : 0);
    for (ResultsTab tab : RESULTS_TABS) {
        std::string_view const label = tab_label(tab);
        // The width is the label width plus 28, since the label sits 14 in from the left and
        // leaves 14 on the right.
        double const width = context.text.measure(label, 13).width + 28;
        Rect const button { left, content.top + 6, left + width, toolbar_bottom - 6 };
        // Half the height makes a pill end, capped at 6, so a button 20 high gets radius 6 and one
        // 10 high gets 5.
        double const radius = std::min(button.height() / 2, 6.0);
        // The selected fill takes precedence, and hover shows only on the other tabs.
        if (tab == m_session.results_tab())
            context.scene.fill_rounded_rect(button, radius, theme.colors.selected);
        else if (button.contains(m_pointer))
            context.scene.fill_rounded_rect(button, radius, hover_fill(theme));
        draw_centred(context, label, 13, theme.colors.text, button.left + 14, button.center().y);
        m_hits.tabs.emplace_back(tab, button);
        left = button.right + 4;
    }

    if (auto const& table = m_session.selected_table()) {
        std::string const label = table->schema + " · " + table->table;
        double const width = context.text.measure(label, 12).width;
        // Right-aligned 14 from the content's right edge and centred in the toolbar band.
        draw_centred(context, label, 12, theme.colors.muted, content.right - 14 - width,
            (content.top + toolbar_bottom) / 2);
    }
}

void DbClientApp::draw_unsaved_banner(DrawContext& context)
{
    Rect const banner = m_rects.banner;
    // Needs both a laid-out banner rect and unsaved state.
    if (banner.is_empty() || !m_document.unsaved)
        return;
    Theme const& theme = context.theme;
    // The surface is tinted 10% toward the error color, with a 3-wide error bar on the left.
    context.scene.fill_rect(banner, paint::mix(theme.colors.surface, theme.colors.error, 0.1));
    context.scene.fill_rect({ banner.left, banner.top, banner.left + 3, banner.bottom }, theme.colors.error);
    draw_centred(context, unsaved_banner_text(*m_document.unsaved), 12.5, theme.colors.text, banner.left + 14,
        banner.center().y, banner.width() - 28);
}

void DbClientApp::draw_page(DrawContext& context)
{
    // Drawn before the empty-state check, so the unsaved banner shows even with no connections.
    draw_unsaved_banner(context);
    if (m_session.connections().empty()) {
        m_empty_state.draw(context);
        return;
    }
    Rect const content = m_rects.content;
    switch (m_session.results_tab()) {
    case ResultsTab::Structure: {
        Rect const area { content.left + 8, content.top + m_metrics.toolbar + 8, content.right - 8, content.bottom - 8 };
        if (auto const* table = m_session.selected_table_info())
            draw_structure(context.scene, context.text, context.theme, area, *table);
        else
            context.text.draw_text(context.scene, "Select a table to inspect its structure.", 14,
                context.theme.colors.muted, { area.left + 8, area.top + 8 });
        break;
    }
    case ResultsTab::Data:
        draw_data_page(context);
        break;
    case ResultsTab::Query:
        draw_query_page(context);
        break;
    }
}

void DbClientApp::draw_data_page(DrawContext& context)
{
    Rect const strip = m_rects.tab_strip;
    // Shows the page line, or a hint when data_page_line gives nothing; the grid draws only when a
    // page exists.
    if (auto const line = data_page_line(m_session))
        draw_centred(context, *line, 13, context.theme.colors.text, strip.left + 12, strip.center().y);
    else
        draw_centred(context, "Select a table in the schema browser to view its rows.", 14, context.theme.colors.muted,
            strip.left + 12, strip.center().y);
    if (auto const& page = m_session.current_page()) {
        update_heights(m_data_grid, context.text);
        db_client::draw(m_data_grid, context.scene, context.text, context.theme, *page);
    }
}

void DbClientApp::draw_query_page(DrawContext& context)
{
    Theme const& theme = context.theme;
    Rect const strip = m_rects.tab_strip;
    TextRenderer const& text = context.text;
    // The toolbar's buttons, left to right; while a query runs Stop takes Run's place.
    bool const running = m_session.running().has_value();
    double left = strip.left + 10;
    for (auto const& button : m_toolbar) {
        // The command not in use is placed at an empty rect and skipped, so it takes no width and
        // Run or Stop lands in the same place.
        if (button->command_id() == (running ? "db.query.run" : "db.query.stop")) {
            button->place({});
            continue;
        }
        Rect const area { left, strip.top + 6, left + button->natural_width(text), strip.bottom - 6 };
        button->place(area);
        button->draw(context);
        left = area.right + 8;
        if (button->command_id() == "db.query.run" || button->command_id() == "db.query.stop")
            m_hits.run = area;
        else if (button->command_id() == "db.query.snippets")
            m_hits.snippets = area;
    }

    m_editor.draw_embedded(context);
    m_divider.draw(context);
    draw_results_header(context);
    if (auto const& result = m_session.current_result()) {
        update_heights(m_query_grid, text);
        db_client::draw(m_query_grid, context.scene, text, theme, *result);
    }
    draw_error_lines(context);
}

void DbClientApp::draw_results_header(DrawContext& context)
{
    Theme const& theme = context.theme;
    bool const holds_result = m_session.current_result().has_value();
    std::optional<double> button_width;
    // Export's width is reserved only when there is a result, and otherwise split_results_header
    // gets nullopt.
    if (holds_result)
        button_width = m_export_button.natural_width(context.text);
    ResultsHeaderParts parts = split_results_header(m_rects.results_header, button_width);
    // Transaction buttons are placed first and narrow parts.text from the right, so the header
    // text fits beside them.
    place_transaction_buttons(context, parts.text);
    // The header text and its error hit area are left out while the card is open.
    if (!m_card.is_open()) {
        SessionStatus const& status = m_session.status();
        Color const ink = status.kind == SessionStatus::Kind::Failed ? theme.colors.error : theme.colors.muted;
        draw_centred(context, results_header(context.now), 12, ink, parts.text.left, parts.text.center().y,
            parts.text.width());
        if (status.kind == SessionStatus::Kind::Failed)
            m_hits.error = parts.text;
    }
    m_hits.export_csv = parts.export_button;
    m_export_button.place(parts.export_button);
    m_export_button.draw(context);
}

std::string DbClientApp::results_header(TimePoint now) const
{
    std::string text = results_header_text(m_session.status(), m_session.current_result().has_value(),
        m_session.running_seconds(now));
    // A failure's further lines are drawn over the results.
    text = text.substr(0, text.find('\n'));
    switch (m_session.transaction()) {
    case TransactionState::None:
        return text;
    case TransactionState::Open:
        return "In transaction  ·  " + text;
    case TransactionState::Aborted:
        return "Transaction aborted — roll back to continue  ·  " + text;
    }
    return text;
}

void DbClientApp::place_transaction_buttons(DrawContext& context, Rect& header_text)
{
    TransactionState const transaction = m_session.transaction();
    double right = header_text.right;
    // Places buttons right to left from header_text.right, and a hidden one gets an empty rect.
    // With right at 500 and Rollback 80 wide, Rollback takes 420 to 500 and the next button ends
    // at 420 minus HEADER_BUTTON_GAP.
    auto place = [&](CommandButton& button, bool shown) {
        if (!shown) {
            button.place({});
            return;
        }
        double const width = button.natural_width(context.text);
        button.place({ right - width, header_text.top + HEADER_BUTTON_INSET, right, header_text.bottom - HEADER_BUTTON_INSET });
        button.draw(context);
        right -= width + HEADER_BUTTON_GAP;
    };
    // Rollback alone ends an aborted transaction.
    place(m_rollback_button, transaction != TransactionState::None);
    place(m_commit_button, transaction == TransactionState::Open);
    header_text.right = right;
}

void DbClientApp::draw_error_lines(DrawContext& context)
{
    SessionStatus const& status = m_session.status();
    // Only a failure with more than one line draws this panel, and not while the card is open.
    if (status.kind != SessionStatus::Kind::Failed || status.text.find('\n') == std::string::npos || m_card.is_open())
        return;
    Theme const& theme = context.theme;
    double const line_height = context.text.line_metrics(12, Font::Code).height;
    std::string_view rest = status.text;
    // The line count is the number of newlines plus one, capped at ERROR_LINES, so 3 newlines give
    // 4 lines and 20 give 8.
    std::size_t const lines = std::min<std::size_t>(ERROR_LINES, std::ranges::count(rest, '\n') + 1);
    Rect const results = m_rects.results;
    // The height allows 8 of padding above and below the lines, but never reaches past the bottom
    // of the results area.
    Rect const panel { results.left, results.top, results.right,
        std::min(results.bottom, results.top + 16 + line_height * double(lines)) };
    m_hits.error_lines = panel;
    context.scene.fill_rect(panel, theme.colors.surface);
    context.scene.line({ panel.left, panel.bottom }, { panel.right, panel.bottom }, 1, theme.colors.separator);
    double y = panel.top + 8;
    for (std::size_t line = 0; line < lines && !rest.empty(); ++line) {
        // With no newline left, find gives npos and the line runs to the end; remove_prefix is
        // clamped, so the last line leaves rest empty and ends the loop.
        std::size_t const end = std::min(rest.find('\n'), rest.size());
        // The first line is drawn in the error color and the others in the text color, all in the
        // code font.
        context.text.draw_text(context.scene, rest.substr(0, end), 12, line == 0 ? theme.colors.error : theme.colors.text,
            { panel.left + 12, y }, panel.width() - 24, Font::Code);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        y += line_height;
    }
}

void DbClientApp::draw_status_bubble(DrawContext& context)
{
    std::string const summary = status_summary();
    // A changed summary is stored and pokes the bubble with this frame's time.
    if (summary != m_status_summary) {
        m_bubble.poke(context.now);
        m_status_summary = summary;
    }
    Size const size = status_bubble::pill_size(context.text, m_status_summary, BUBBLE_TEXT);
    Rect const window = rect();
    // Pinned to the window's bottom-right corner with a margin of 12.
    Rect const pill = Rect::from_size({ window.right - 12 - size.width, window.bottom - 12 - size.height }, size);
    // The hover zone runs from 40 left of and 24 above the pill to the window's corner, clamped to
    // the window.
    Rect const hover_zone { std::max(window.left, pill.left - 40), std::max(window.top, pill.top - 24), window.right,
        window.bottom };
    // A pinned bubble counts as hovered wherever the pointer is.
    m_bubble.set_hover(m_bubble_pinned || hover_zone.contains(m_pointer), context.now);
    double const alpha = m_bubble.alpha(context.now);
    if (alpha <= 0)
        return;
    // The shadow's alpha of 40 is scaled by the bubble's fade.
    context.scene.shadow(pill, size.height / 2, 12, paint::with_alpha(context.theme.colors.scrim, std::uint8_t(40 * alpha)));
    status_bubble::draw_pill(context.scene, context.text, context.theme, pill, m_status_summary, BUBBLE_TEXT, alpha);
}

} // namespace db_client::app
