/*
 * Sizing and placement helpers. resolve turns a node's width and height rules into a size, asking
 * the widget to measure only for an axis it cannot settle alone. The other helpers place
 * rectangles: they stack rows, centre a size, or anchor a popup beside a rect inside bounds.
 */
#include "vesk_ui/layout.hpp"

#include "vesk_ui/widget.hpp"

namespace vesk_ui::layout {

namespace {

std::optional<double> known_extent(Dimension dimension, std::optional<double> available)
{
    switch (dimension.kind) {
    case Dimension::Kind::Fixed:
        return dimension.value;
    // Fill takes the available extent, which may itself be unknown, so Fill in unbounded space is
    // measured like Auto.
    case Dimension::Kind::Fill:
        return available;
    case Dimension::Kind::Auto:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

Size resolve(Widget& widget, Context& context, LayoutNode const& node, AvailableSpace available)
{
    KnownSize const known { known_extent(node.width, available.width), known_extent(node.height, available.height) };
    if (known.width && known.height)
        return { *known.width, *known.height };
    // The settled axes are passed in so the widget measures the other axis against them, and they
    // then override whatever it reports.
    Size const measured = widget.measure(context, known, available);
    return { known.width.value_or(measured.width), known.height.value_or(measured.height) };
}

std::vector<Rect> stack_vertical(Rect area, std::span<double const> heights, double gap)
{
    std::vector<Rect> rows;
    rows.reserve(heights.size());
    double top = area.top;
    for (double const height : heights) {
        rows.push_back({ area.left, top, area.right, top + height });
        // Rows take the full area width; heights {20, 30} with gap 4 from top 0 give rows spanning
        // 0–20 and 24–54.
        top += height + gap;
    }
    return rows;
}

Rect centered(Rect area, Size size)
{
    double const left = area.left + (area.width() - size.width) / 2;
    double const top = area.top + (area.height() - size.height) / 2;
    return Rect::from_size({ left, top }, size);
}

namespace {

// Start of a span of `extent` placed at `preferred` and moved back inside [low, high) if it fits.
double fit_span(double preferred, double extent, double low, double high)
{
    // Preferred 90, extent 20 and high 100 move the start to 80; a span longer than the range
    // starts at low and runs past high.
    if (preferred + extent > high)
        preferred = high - extent;
    return std::max(preferred, low);
}

} // namespace

Rect anchored_within(Rect anchor, Size size, Rect bounds, double gap)
{
    double const left = fit_span(anchor.left, size.width, bounds.left, bounds.right);
    double top = anchor.bottom + gap;
    bool const fits_below = top + size.height <= bounds.bottom;
    bool const fits_above = anchor.top - gap - size.height >= bounds.top;
    // Below is preferred, above comes next: with anchor 480–500, gap 4, height 200 and bounds
    // ending at 600, below would end at 704, so the popup goes to 276.
    if (!fits_below)
        top = fits_above ? anchor.top - gap - size.height : fit_span(top, size.height, bounds.top, bounds.bottom);
    return Rect::from_size({ left, top }, size);
}

} // namespace vesk_ui::layout
