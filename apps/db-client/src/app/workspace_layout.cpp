/*
 * Computes the workspace's rectangles from a LayoutInput. On wide windows the sidebar and content
 * sit side by side; on narrow ones the sidebar slides over the content with a scrim. Below the
 * toolbar come the tab strip, the optional banner and the selected tab's page. On the Query tab
 * the editor's height comes from `editor_height`, and the divider, results header and results
 * stack beneath it. Metrics come from measured text heights with fixed floors, and
 * `split_results_header` makes room for an export button only when enough text width remains.
 */
#include "workspace_layout.hpp"

#include <algorithm>

#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client::app {

using vesk_ui::Rect;

namespace {

constexpr double CONNECTIONS_HEADER = 32;
constexpr double CONNECTION_PITCH = 44;
constexpr double EMPTY_HINT = 52;
constexpr double NEW_CONNECTION_BUTTON = 30;
constexpr double SECTION_GAP = 16;
// The sidebar counts as shown only when reveal exceeds this, so a reveal left a hair above zero
// does not leave a scrim over a closed sidebar.
constexpr double SCRIM_THRESHOLD = 0.001;
constexpr double HEADER_TEXT_INSET = 4;

} // namespace

WorkspaceMetrics measure_metrics(vesk_ui::TextRenderer const& text, vesk_ui::Theme const& theme)
{
    // "Ag" has both an ascender and a descender, so its measured height spans a full line at that
    // size.
    double const h13 = text.measure("Ag", 13).height;
    double const h12 = text.measure("Ag", 12).height;
    WorkspaceMetrics metrics;
    // Each metric has a floor, so small fonts never shrink the bars below it; the toolbar, for
    // example, is at least 38.
    metrics.toolbar = std::max(h13 + 2 * theme.metrics.control_spacing + 12, 38.0);
    metrics.tab_strip = std::max(h12 + 10 + 12, 40.0);
    metrics.results_header = std::max(h12 + 10, 26.0);
    // Buttons are 12 shorter than the toolbar, but never below 26.
    metrics.button = std::max(metrics.toolbar - 12, 26.0);
    return metrics;
}

double connections_section_height(std::size_t connection_count)
{
    double const rows = CONNECTION_PITCH * double(connection_count);
    // Three connections give 32 + 132 + 30 + 16 = 210. None gives 32 + 52 + 30 + 16 = 130, because
    // the empty hint takes the place of the rows.
    return CONNECTIONS_HEADER + rows + (connection_count == 0 ? EMPTY_HINT : 0) + NEW_CONNECTION_BUTTON + SECTION_GAP;
}

double editor_height(double available, std::optional<double> manual, double content_height, double line_height)
{
    // A manual height wins. Otherwise the editor gets its content plus two lines: 200 of content
    // at a line height of 17 wants 234.
    double const wanted = manual ? *manual : content_height + 2 * line_height;
    // Taking the minimum keeps the lower bound at or below `available`, as std::clamp requires.
    // When fewer than three lines fit, the editor takes all the space available.
    double const lower = std::min(3 * line_height, available);
    return std::clamp(wanted, lower, available);
}

double sidebar_width_within(double wanted, double window_width)
{
    // The upper bound never drops below MIN_SIDEBAR_WIDTH, so the clamp stays valid in windows too
    // small to leave CONTENT_MIN.
    double const widest = std::max(MIN_SIDEBAR_WIDTH, std::min(MAX_SIDEBAR_WIDTH, window_width - CONTENT_MIN));
    return std::clamp(wanted, MIN_SIDEBAR_WIDTH, widest);
}

WorkspaceRects lay_out_workspace(LayoutInput const& input)
{
    WorkspaceRects rects;
    Rect const window = input.window;
    rects.window = window;
    if (!is_narrow(window)) {
        // Reveal scales the clamped width, so a reveal of 0.5 shows half the sidebar and gives the
        // rest to the content.
        double const shown = sidebar_width_within(input.sidebar_width, window.width()) * input.reveal;
        rects.sidebar = { window.left, window.top, window.left + shown, window.bottom };
        rects.content = { window.left + shown, window.top, window.right, window.bottom };
    } else {
        // Over the content, at the standard width whatever the wide layout was given.
        double const width = std::min(window.width(), SIDEBAR_WIDTH);
        // Slide 1 puts the sidebar at the window's left edge, and slide 0 hides it fully to the
        // left. A width of 280 at slide 0.25 starts 210 left of the window.
        double const left = window.left - width * (1 - input.slide);
        rects.sidebar = { left, window.top, left + width, window.bottom };
        rects.content = window;
        // Whether the scrim appears follows reveal, while the sidebar's position follows slide.
        if (input.reveal > SCRIM_THRESHOLD)
            rects.scrim = window;
    }
    Rect const& sidebar = rects.sidebar;
    // The schema tree fills the sidebar below the connections section.
    rects.schema_tree = { sidebar.left, sidebar.top + connections_section_height(input.connection_count), sidebar.right,
        sidebar.bottom };

    Rect const& content = rects.content;
    WorkspaceMetrics const& metrics = input.metrics;
    double const strip_top = content.top + metrics.toolbar;
    rects.tab_strip = { content.left, strip_top, content.right, strip_top + metrics.tab_strip };
    double const left = content.left + PAGE_MARGIN;
    double const right = content.right - PAGE_MARGIN;
    double page_top = strip_top + metrics.tab_strip;
    if (input.banner) {
        rects.banner = { content.left, page_top, content.right, page_top + BANNER_HEIGHT };
        page_top += BANNER_HEIGHT;
    }
    switch (input.tab) {
    case ResultsTab::Query: {
        // What remains for the editor after the divider, results header, minimum results height
        // and bottom margin. Clamped at zero for very short windows.
        double const available = std::max(
            0.0, content.bottom - page_top - DIVIDER_HEIGHT - metrics.results_header - MIN_RESULTS_HEIGHT - PAGE_MARGIN);
        double const height
            = editor_height(available, input.manual_height, input.editor_content_height, input.line_height);
        double const divider_top = page_top + height;
        double const header_top = divider_top + DIVIDER_HEIGHT;
        double const results_top = header_top + metrics.results_header;
        rects.editor_height = height;
        rects.editor = { left, page_top, right, divider_top };
        rects.divider = { left, divider_top, right, header_top };
        rects.results_header = { left, header_top, right, results_top };
        rects.results = { left, results_top, right, content.bottom - PAGE_MARGIN };
        break;
    }
    case ResultsTab::Data:
        rects.data_grid = { left, page_top, right, content.bottom - PAGE_MARGIN };
        break;
    case ResultsTab::Structure:
        // The Structure tab gets no page rectangles here.
        break;
    }
    return rects;
}

ResultsHeaderParts split_results_header(Rect header, std::optional<double> button_width)
{
    ResultsHeaderParts parts;
    parts.text = { header.left + HEADER_TEXT_INSET, header.top, header.right - HEADER_TEXT_INSET, header.bottom };
    if (!button_width)
        return parts;
    // The button's right edge lines up with the grid's below it.
    Rect const button { header.right - *button_width, header.top + HEADER_BUTTON_INSET, header.right,
        header.bottom - HEADER_BUTTON_INSET };
    // When the button would leave less than MIN_HEADER_TEXT of text width, no button is placed and
    // the whole header stays text.
    if (button.left - HEADER_BUTTON_GAP - parts.text.left < MIN_HEADER_TEXT)
        return parts;
    parts.text.right = button.left - HEADER_BUTTON_GAP;
    parts.export_button = button;
    return parts;
}

} // namespace db_client::app
