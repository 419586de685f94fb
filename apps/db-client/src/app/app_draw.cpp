#include <algorithm>
#include <cmath>

#include "db_client_app.hpp"
#include "engine.hpp"
#include "results_tabs.hpp"
#include "snippets.hpp"
#include "status_text.hpp"
#include "structure_view.hpp"
#include "vesk_ui/button.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client::app {

using namespace vesk_ui;

namespace {

constexpr std::string_view RUN_LABEL = "▶  Run";
constexpr std::string_view RUN_SHORTCUT = "⌘↵";
constexpr std::string_view SNIPPETS_LABEL = "Snippets ▾";
constexpr std::string_view EXPORT_LABEL = "Export CSV";
constexpr double BUBBLE_TEXT = 11.5;
constexpr std::size_t CONFIRMATION_SQL_CHARACTERS = 220;

/// The text drawn with its line box vertically centred on `middle`.
void draw_centred(DrawContext& context, std::string_view text, double size, Color color, double left, double middle,
    std::optional<double> width = std::nullopt, Font font = Font::Ui)
{
    double const height = context.text.measure(text, size, font).height;
    context.text.draw_text(context.scene, text, size, color, { left, middle - height / 2 }, width, font);
}

Color hover_fill(Theme const& theme) { return paint::with_alpha(theme.colors.hover_ink, 16); }

/// The first `count` characters of a UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if ((static_cast<unsigned char>(text[index]) & 0xC0) != 0x80 && seen++ == count)
            return text.substr(0, index);
    }
    return text;
}

} // namespace

void DbClientApp::draw(DrawContext& context)
{
    WorkspaceMetrics const metrics = measure_metrics(context.text, context.theme);
    if (metrics != m_metrics) {
        m_metrics = metrics;
        lay_out();
    }
    prepare_grids(context.text);
    m_hits = {};
    draw_toolbar(context);
    draw_page(context);
    if (!m_rects.scrim.is_empty()) {
        auto const alpha = std::uint8_t(std::lround(std::clamp(m_sidebar.reveal, 0.0, 1.0) * 128));
        context.scene.fill_rect(m_rects.scrim, paint::with_alpha(context.theme.colors.scrim, alpha));
    }
    if (m_sidebar.reveal > 0.001)
        draw_sidebar(context);
    draw_sidebar_toggle(context);
    draw_status_bubble(context);
    if (shows_query_page())
        m_resize_menu.draw(context);
    if (m_pending_confirmation)
        draw_confirmation(context);
    if (m_dialog.is_open())
        m_dialog.draw(context);
    m_palette.draw(context);
}

void DbClientApp::prepare_grids(TextRenderer const& text)
{
    if (auto const& result = m_session.current_result();
        result && m_query_grid_generation != m_session.result_generation()) {
        set_result(m_query_grid, *result, text);
        m_query_grid_generation = m_session.result_generation();
    }
    if (auto const& page = m_session.current_page(); page && m_data_grid_generation != m_session.page_generation()) {
        set_result(m_data_grid, *page, text);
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
    double left = content.left + 8 + (toggle_shown ? m_metrics.button + 14 : 0);
    for (ResultsTab tab : RESULTS_TABS) {
        std::string_view const label = tab_label(tab);
        double const width = context.text.measure(label, 13).width + 28;
        Rect const button { left, content.top + 6, left + width, toolbar_bottom - 6 };
        double const radius = std::min(button.height() / 2, 6.0);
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
        draw_centred(context, label, 12, theme.colors.muted, content.right - 14 - width,
            (content.top + toolbar_bottom) / 2);
    }
}

void DbClientApp::draw_page(DrawContext& context)
{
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
    double const run_width = std::max(
        text.measure(RUN_LABEL, 13).width + 14 + 16 + text.measure(RUN_SHORTCUT, 12).width + 14, 150.0);
    Rect const run { strip.left + 10, strip.top + 6, strip.left + 10 + run_width, strip.bottom - 6 };
    Color const run_fill = m_run_hovered ? paint::mix(theme.colors.accent, theme.colors.scrim, 0.1) : theme.colors.accent;
    context.scene.fill_rounded_rect(run, m_metrics.radius, run_fill);
    draw_centred(context, RUN_LABEL, 13, theme.colors.on_accent, run.left + 14, run.center().y, std::nullopt,
        Font::UiStrong);
    double const shortcut_width = text.measure(RUN_SHORTCUT, 12).width;
    draw_centred(context, RUN_SHORTCUT, 12, paint::with_alpha(theme.colors.on_accent, 170),
        run.right - 14 - shortcut_width, run.center().y);
    m_hits.run = run;

    double const snippets_width = std::max(text.measure(SNIPPETS_LABEL, 12.5).width + 24, 110.0);
    Rect const snippets { run.right + 8, run.top, run.right + 8 + snippets_width, run.bottom };
    bool const snippets_lit = m_snippets_open || snippets.contains(m_pointer);
    context.scene.fill_rounded_rect(snippets, m_metrics.radius, snippets_lit ? theme.colors.accent : theme.colors.surface);
    context.scene.stroke_rounded_rect(snippets, m_metrics.radius, 1, surface::edge_outline(theme));
    draw_centred(context, SNIPPETS_LABEL, 12.5, snippets_lit ? theme.colors.on_accent : theme.colors.text,
        snippets.left + 12, snippets.center().y);
    m_hits.snippets = snippets;

    m_editor.draw_embedded(context);
    m_divider.draw(context);
    draw_results_header(context);
    if (auto const& result = m_session.current_result()) {
        update_heights(m_query_grid, text);
        db_client::draw(m_query_grid, context.scene, text, theme, *result);
    }
    if (m_snippets_open)
        draw_snippets_menu(context);
}

void DbClientApp::draw_results_header(DrawContext& context)
{
    Theme const& theme = context.theme;
    bool const holds_result = m_session.current_result().has_value();
    std::optional<double> button_width;
    if (holds_result)
        button_width = context.text.measure(EXPORT_LABEL, 12).width + 20;
    ResultsHeaderParts const parts = split_results_header(m_rects.results_header, button_width);
    if (!m_pending_confirmation) {
        SessionStatus const& status = m_session.status();
        Color const ink = status.kind == SessionStatus::Kind::Failed ? theme.colors.error : theme.colors.muted;
        draw_centred(context, results_header_text(status, holds_result), 12, ink, parts.text.left,
            parts.text.center().y, parts.text.width());
    }
    m_hits.export_csv = parts.export_button;
    if (parts.export_button.is_empty())
        return;
    bool const enabled = can_export_shown_result();
    ButtonLook look;
    look.hovered = enabled && parts.export_button.contains(m_pointer);
    look.pressed = enabled && m_export_pressed;
    look.disabled = !enabled;
    Button::paint(context.scene, context.text, theme, parts.export_button, EXPORT_LABEL, look);
}

void DbClientApp::draw_snippets_menu(DrawContext& context) const
{
    Theme const& theme = context.theme;
    Rect const menu = Rect::from_size({ m_hits.snippets.left, m_hits.snippets.bottom + 2 },
        { SNIPPET_MENU_WIDTH, SNIPPET_MENU_HEIGHT });
    double const radius = std::min(std::min(menu.width(), menu.height()) / 2, 8.0);
    context.scene.fill_rounded_rect(menu, radius, chrome::shell::panel_ground(theme));
    context.scene.stroke_rounded_rect(menu, radius, 1, surface::edge_outline(theme));
    for (std::size_t index = 0; index < SNIPPETS.size(); ++index) {
        Rect const item { menu.left, menu.top + SNIPPET_ITEM_HEIGHT * double(index), menu.right,
            menu.top + SNIPPET_ITEM_HEIGHT * double(index + 1) };
        if (item.contains(m_pointer))
            context.scene.fill_rounded_rect(item.inset(2), 5, hover_fill(theme));
        draw_centred(context, SNIPPETS[index].label, 12, theme.colors.text, item.left + 12, item.center().y);
    }
}

void DbClientApp::draw_status_bubble(DrawContext& context)
{
    std::string const summary = status_summary();
    if (summary != m_status_summary) {
        m_bubble.poke(context.now);
        m_status_summary = summary;
    }
    Size const size = status_bubble::pill_size(context.text, m_status_summary, BUBBLE_TEXT);
    Rect const window = rect();
    Rect const pill = Rect::from_size({ window.right - 12 - size.width, window.bottom - 12 - size.height }, size);
    Rect const hover_zone { std::max(window.left, pill.left - 40), std::max(window.top, pill.top - 24), window.right,
        window.bottom };
    m_bubble.set_hover(m_bubble_pinned || hover_zone.contains(m_pointer), context.now);
    double const alpha = m_bubble.alpha(context.now);
    if (alpha <= 0)
        return;
    context.scene.shadow(pill, size.height / 2, 12, paint::with_alpha(context.theme.colors.scrim, std::uint8_t(40 * alpha)));
    status_bubble::draw_pill(context.scene, context.text, context.theme, pill, m_status_summary, BUBBLE_TEXT, alpha);
}

void DbClientApp::draw_confirmation(DrawContext& context)
{
    Theme const& theme = context.theme;
    Rect const window = rect();
    context.scene.fill_rect(window, paint::with_alpha(theme.colors.scrim, 96));
    Rect const card = layout::centered(window, { std::min(window.width(), 520.0), 238 });
    surface::card(context.scene, theme, card, std::min(10.0, card.height() / 2));
    context.text.draw_text(context.scene, "Run destructive statement?", 18, theme.colors.text,
        { card.left + 24, card.top + 22 }, card.width() - 48, Font::UiStrong);
    std::string connection = "No active connection";
    if (auto const* active = m_session.active_connection())
        connection = "Connection: " + active->name + " · " + connection_target_label(*active);
    context.text.draw_text(context.scene, connection, 12, theme.colors.muted, { card.left + 24, card.top + 50 },
        card.width() - 48);

    Rect const code { card.left + 24, card.top + 74, card.right - 24, card.top + 162 };
    context.scene.fill_rounded_rect(code, 6, theme.colors.header);
    context.scene.stroke_rounded_rect(code, 6, 1, surface::edge_outline(theme));
    context.scene.push_clip(code, 6);
    std::string_view sql = first_characters(*m_pending_confirmation, CONFIRMATION_SQL_CHARACTERS);
    double const line_height = context.text.line_metrics(12, Font::Code).height;
    double y = code.top + 8;
    while (!sql.empty() && y < code.bottom) {
        std::size_t const end = std::min(sql.find('\n'), sql.size());
        context.text.draw_text(context.scene, sql.substr(0, end), 12, theme.colors.text, { code.left + 10, y },
            code.width() - 20, Font::Code);
        sql.remove_prefix(std::min(end + 1, sql.size()));
        y += line_height;
    }
    context.scene.pop_layer();
    context.text.draw_text(context.scene, "This cannot be undone by the database client.", 11.5, theme.colors.muted,
        { card.left + 24, code.bottom + 10 }, card.width() - 48);

    m_hits.confirm_cancel = { card.right - 194, card.bottom - 48, card.right - 106, card.bottom - 16 };
    m_hits.confirm_run = { card.right - 96, card.bottom - 48, card.right - 20, card.bottom - 16 };
    Button::paint(context.scene, context.text, theme, m_hits.confirm_cancel, "Cancel",
        { ButtonStyle::Normal, m_hits.confirm_cancel.contains(m_pointer), false, false, 12, 6 });
    Button::paint(context.scene, context.text, theme, m_hits.confirm_run, "Run",
        { ButtonStyle::Emphasised, m_hits.confirm_run.contains(m_pointer), false, false, 12, 6 });
}

} // namespace db_client::app
