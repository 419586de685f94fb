#pragma once

#include <cstddef>
#include <optional>

#include "session.hpp"
#include "vesk_ui/forward.hpp"
#include "vesk_ui/geometry.hpp"

namespace db_client::app {

/// Windows narrower than this lay the sidebar over the content instead of beside it.
inline constexpr double NARROW_WIDTH = 820;
inline constexpr double SIDEBAR_WIDTH = 268;
/// The sidebar's width is dragged between these, and leaves the content at least CONTENT_MIN.
inline constexpr double MIN_SIDEBAR_WIDTH = 200;
inline constexpr double MAX_SIDEBAR_WIDTH = 560;
inline constexpr double CONTENT_MIN = 420;
inline constexpr double PAGE_MARGIN = 8;
inline constexpr double DIVIDER_HEIGHT = 10;
/// The least of the query results kept visible below the editor.
inline constexpr double MIN_RESULTS_HEIGHT = 56;
/// The line across the page that says the workspace cannot be saved.
inline constexpr double BANNER_HEIGHT = 30;

/// Heights derived from the measured text, at least the minimums below.
struct WorkspaceMetrics {
    double toolbar = 38;
    double tab_strip = 40;
    double results_header = 26;
    double button = 26;
    double radius = 6;

    bool operator==(WorkspaceMetrics const&) const = default;
};

WorkspaceMetrics measure_metrics(vesk_ui::TextRenderer const& text, vesk_ui::Theme const& theme);

/// Header, one row per connection (or the empty hint), the "New connection" button and a gap.
double connections_section_height(std::size_t connection_count);

/// The editor's height: the manual one or the text's content height plus two lines, never more
/// than `available` and never less than three lines while those fit.
double editor_height(double available, std::optional<double> manual, double content_height, double line_height);

/// `wanted` within the sidebar's bounds for a window this wide.
double sidebar_width_within(double wanted, double window_width);

/// What one layout pass needs; everything else is derived.
struct LayoutInput {
    vesk_ui::Rect window;
    /// The sidebar's reveal (0 … 1) and its eased slide for narrow windows.
    double reveal = 1;
    double slide = 1;
    double sidebar_width = SIDEBAR_WIDTH;
    std::size_t connection_count = 0;
    WorkspaceMetrics metrics;
    ResultsTab tab = ResultsTab::Query;
    std::optional<double> manual_height;
    double editor_content_height = 0;
    double line_height = 20;
    /// The workspace cannot be saved: a banner above the page says so.
    bool banner = false;
};

/// Every rectangle of the workspace; those a tab does not show stay empty.
struct WorkspaceRects {
    vesk_ui::Rect window;
    vesk_ui::Rect sidebar;
    vesk_ui::Rect content;
    vesk_ui::Rect scrim;
    vesk_ui::Rect schema_tree;
    vesk_ui::Rect tab_strip;
    vesk_ui::Rect banner;
    vesk_ui::Rect editor;
    vesk_ui::Rect divider;
    vesk_ui::Rect results_header;
    vesk_ui::Rect results;
    vesk_ui::Rect data_grid;
    double editor_height = 0;
};

WorkspaceRects lay_out_workspace(LayoutInput const& input);

/// The least width the results header keeps for its text beside the "Export…" button.
inline constexpr double MIN_HEADER_TEXT = 96;
/// A header button's inset from the header's top and bottom, and the gap beside it.
inline constexpr double HEADER_BUTTON_INSET = 3;
inline constexpr double HEADER_BUTTON_GAP = 8;

/// The results header's line of text and, at its right end, the "Export…" button.
struct ResultsHeaderParts {
    vesk_ui::Rect text;
    /// Empty when no button is asked for, or when the text would keep less than MIN_HEADER_TEXT.
    vesk_ui::Rect export_button;
};

/// Splits the results header for a button `button_width` wide (none when unset).
ResultsHeaderParts split_results_header(vesk_ui::Rect header, std::optional<double> button_width);

inline bool is_narrow(vesk_ui::Rect const& window) { return window.width() < NARROW_WIDTH; }

} // namespace db_client::app
