#pragma once

#include <cstddef>

namespace vesk_ui::rows {

/// Whole rows of `row_height` that fit in `height` below a header of `header_height`; 0 when none
/// fit or the row height is not positive.
std::size_t visible_rows(double height, double header_height, double row_height);

/// `first` moved by `delta` rows and kept within 0 … max(count − visible, 0), so scrolling down
/// stops with the last row at the bottom instead of leaving empty rows below it.
std::size_t scrolled(std::size_t first, std::ptrdiff_t delta, std::size_t count, std::size_t visible);

/// The rows one wheel movement scrolls: three a notch, up for a positive delta (toward the first
/// row), truncated toward zero; nothing for a delta that is not a number.
std::ptrdiff_t wheel_rows(double notches);

} // namespace vesk_ui::rows
