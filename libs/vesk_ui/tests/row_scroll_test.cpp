/*
 * Checks the pure row-scrolling arithmetic used by a list with a header: how many whole rows fit
 * below the header, how a scroll offset is clamped between the top and the last full page, and how
 * wheel notches turn into rows. Each function is tested on its own with plain numbers, including
 * zero sizes, stale offsets and extreme deltas.
 */
#include <gtest/gtest.h>

#include <limits>

#include "vesk_ui/row_scroll.hpp"

namespace vesk_ui::rows {
namespace {

TEST(RowScroll, VisibleRowsCountOnlyWholeRowsBelowTheHeader)
{
    // 145 px leaves 119 px under the 26 px header, and 119 / 24 is 4.96, so only 4 whole rows
    // count and the partly shown fifth does not.
    EXPECT_EQ(visible_rows(26 + 4 * 24 + 23, 26, 24), 4u);
    EXPECT_EQ(visible_rows(26 + 4 * 24, 26, 24), 4u);
    EXPECT_EQ(visible_rows(20, 26, 24), 0u); // shorter than its header
    // A zero row height gives 0 rather than dividing by zero.
    EXPECT_EQ(visible_rows(500, 26, 0), 0u);
}

// One clamp case: the current first row, the requested move, the total row count, how many rows
// fit, and the first row expected afterwards.
struct ScrollCase {
    char const* name;
    std::size_t first;
    std::ptrdiff_t delta;
    std::size_t count;
    std::size_t visible;
    std::size_t expected;
};

class Scrolled : public ::testing::TestWithParam<ScrollCase> { };

TEST_P(Scrolled, StaysBetweenTheTopAndTheLastFullPage)
{
    auto const& c = GetParam();
    EXPECT_EQ(scrolled(c.first, c.delta, c.count, c.visible), c.expected);
}

// The last full page starts at count − visible, 6 for 10 rows of 4. For 3 rows under 4 visible it
// is 0. A stale first row of 10 in an 8-row list moved by −3 gives 7 and clamps to 4. The extreme
// deltas must saturate to the ends without overflow.
INSTANTIATE_TEST_SUITE_P(RowScroll, Scrolled,
    ::testing::Values(ScrollCase { "up_past_the_top", 3, -3, 10, 4, 0 },
        ScrollCase { "down_past_the_last_page", 5, 3, 10, 4, 6 },
        ScrollCase { "within_range", 2, 3, 10, 4, 5 },
        ScrollCase { "fewer_rows_than_fit", 2, 1, 3, 4, 0 },
        ScrollCase { "stale_first_beyond_the_end", 10, -3, 8, 4, 4 },
        ScrollCase { "huge_delta", 1, std::numeric_limits<std::ptrdiff_t>::max(), 10, 4, 6 },
        ScrollCase { "huge_negative_delta", 1, std::numeric_limits<std::ptrdiff_t>::min(), 10, 4, 0 }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(RowScroll, WheelScrollsThreeRowsANotchAgainstItsSign)
{
    EXPECT_EQ(wheel_rows(1), -3);
    EXPECT_EQ(wheel_rows(-1), 3);
    // Each notch is three rows against the wheel's sign, truncated toward zero: 0.5 gives −1.5 and
    // then −1, and −0.2 gives 0.6 and then 0.
    EXPECT_EQ(wheel_rows(0.5), -1); // −1.5 truncated toward zero
    EXPECT_EQ(wheel_rows(-0.2), 0);
    // A NaN reading scrolls nothing.
    EXPECT_EQ(wheel_rows(std::numeric_limits<double>::quiet_NaN()), 0);
    // Infinity must still come out as a very large upward move, not zero or a wrapped value.
    EXPECT_LT(wheel_rows(std::numeric_limits<double>::infinity()), -1000000);
}

} // namespace
} // namespace vesk_ui::rows
