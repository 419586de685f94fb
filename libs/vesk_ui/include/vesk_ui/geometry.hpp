#pragma once

#include <algorithm>

namespace vesk_ui {

/// A point in logical pixels.
struct Point {
    double x = 0;
    double y = 0;

    bool operator==(Point const&) const = default;
};

/// A size in logical pixels.
struct Size {
    double width = 0;
    double height = 0;

    bool operator==(Size const&) const = default;
};

/// A rectangle in logical pixels as (left, top, right, bottom); right and bottom are exclusive.
struct Rect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr Rect from_size(Point origin, Size size)
    {
        return { origin.x, origin.y, origin.x + size.width, origin.y + size.height };
    }

    constexpr double width() const { return right - left; }
    constexpr double height() const { return bottom - top; }
    constexpr Size size() const { return { width(), height() }; }
    constexpr Point center() const { return { (left + right) / 2, (top + bottom) / 2 }; }
    constexpr bool is_empty() const { return !(right > left && bottom > top); }
    constexpr bool contains(Point point) const
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    /// Grown by dx on the left and right and dy on the top and bottom (negative values shrink).
    constexpr Rect grown(double dx, double dy) const { return { left - dx, top - dy, right + dx, bottom + dy }; }
    constexpr Rect inset(double amount) const { return grown(-amount, -amount); }
    constexpr Rect translated(double dx, double dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    constexpr Rect intersected(Rect other) const
    {
        return { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom) };
    }

    bool operator==(Rect const&) const = default;
};

} // namespace vesk_ui
