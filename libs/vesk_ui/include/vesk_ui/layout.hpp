#pragma once

#include <optional>
#include <span>
#include <vector>

#include "vesk_ui/geometry.hpp"

namespace vesk_ui {

class Context;
class Widget;

/// How a widget's size along one axis is decided.
struct Dimension {
    enum class Kind : unsigned char { Auto, Fixed, Fill };
    Kind kind = Kind::Fill;
    double value = 0;

    /// Sized by the widget's measure.
    static constexpr Dimension automatic() { return { Kind::Auto, 0 }; }
    static constexpr Dimension fixed(double pixels) { return { Kind::Fixed, pixels }; }
    /// All the available space.
    static constexpr Dimension fill() { return { Kind::Fill, 0 }; }
};

/// A widget's layout node: what the layout engine may ask of it.
struct LayoutNode {
    Dimension width = Dimension::fill();
    Dimension height = Dimension::fill();
};

/// Sizes the layout engine already knows, per axis.
struct KnownSize {
    std::optional<double> width;
    std::optional<double> height;
};

/// Space a widget may take, per axis; absent means unbounded (size to content).
struct AvailableSpace {
    std::optional<double> width;
    std::optional<double> height;
};

} // namespace vesk_ui

namespace vesk_ui::layout {

/// The size of `widget` under `node` within `available`: fixed and filled axes are known, the
/// others come from the widget's measure.
Size resolve(Widget& widget, Context& context, LayoutNode const& node, AvailableSpace available);

/// Rows of the given heights stacked from `area`'s top, `gap` apart, each as wide as `area`.
std::vector<Rect> stack_vertical(Rect area, std::span<double const> heights, double gap);

/// `size` centred in `area` (it may overflow on either side when larger).
Rect centered(Rect area, Size size);

/// A rectangle of `size` placed against `anchor` (below it, left edges aligned), moved and, if
/// need be, flipped above the anchor so it stays inside `bounds` as far as it fits.
Rect anchored_within(Rect anchor, Size size, Rect bounds, double gap = 2);

} // namespace vesk_ui::layout
