/*
 * Tests the geometry helpers: placing a popup of a given size beside an anchor rectangle and
 * keeping it within bounds, stacking rows down a column, and snapping line centres and coordinates
 * to device pixels at a given scale.
 */
#include <gtest/gtest.h>

#include "vesk_ui/layout.hpp"
#include "vesk_ui/pixel_snap.hpp"

namespace vesk_ui {
namespace {

struct AnchorCase {
    std::string_view name;
    Rect anchor;
    Size size;
    Rect expected;
};

class AnchoredWithin : public ::testing::TestWithParam<AnchorCase> { };

TEST_P(AnchoredWithin, StaysInsideTheBounds)
{
    Rect const bounds { 0, 0, 400, 300 };
    auto const& c = GetParam();
    EXPECT_EQ(layout::anchored_within(c.anchor, c.size, bounds), c.expected);
}

// Rects are left, top, right, bottom. The popup goes 2 below the anchor (bottom 30 gives top 32).
// At the right edge, 300+180 would pass 400, so left becomes 220. With no room below it flips to 2
// above (bottom 248). When neither side fits it is pinned to the bottom edge (300-250=50). When it
// is larger than the bounds it keeps the top-left corner.
INSTANTIATE_TEST_SUITE_P(Layout, AnchoredWithin,
    ::testing::Values(AnchorCase { "below_the_anchor", { 10, 10, 100, 30 }, { 180, 100 }, { 10, 32, 190, 132 } },
        AnchorCase { "pushed_left_at_the_right_edge", { 300, 10, 390, 30 }, { 180, 100 }, { 220, 32, 400, 132 } },
        AnchorCase { "flipped_above_when_no_room_below", { 10, 250, 100, 270 }, { 180, 100 }, { 10, 148, 190, 248 } },
        AnchorCase { "pinned_inside_when_neither_fits", { 10, 100, 100, 120 }, { 180, 250 }, { 10, 50, 190, 300 } },
        AnchorCase { "larger_than_bounds_keeps_top_left", { 10, 10, 100, 30 }, { 500, 400 }, { 0, 0, 500, 400 } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(Layout, StackVerticalPlacesRowsWithGaps)
{
    double const heights[] = { 10, 20, 5 };
    // The rows start at top 100, each followed by a gap of 4: 100..110, 114..134, 138..143. Every
    // row spans the column's left..right of 0..50.
    auto const rows = layout::stack_vertical({ 0, 100, 50, 200 }, heights, 4);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (Rect { 0, 114, 50, 134 }));
    EXPECT_EQ(rows[2], (Rect { 0, 138, 50, 143 }));
}

TEST(PixelSnap, OddDeviceWidthsSitOnPixelCentres)
{
    // At 1x a 1 px line centred on the whole number 40 would straddle two pixels, so it moves to
    // 40.5. At 2x, 40.3 is device 80.6, and the nearest boundary, 81, gives 40.5. The snap at 2x
    // gives 25.2→25, which is 12.5.
    EXPECT_DOUBLE_EQ(crisp_line_center(40, 1, 1), 40.5);
    EXPECT_DOUBLE_EQ(crisp_line_center(36.5, 1, 1), 36.5);
    // At 2x a 1 px line is two device pixels wide: it belongs on a device boundary.
    EXPECT_DOUBLE_EQ(crisp_line_center(40, 1, 2), 40);
    EXPECT_DOUBLE_EQ(crisp_line_center(40.3, 1, 2), 40.5);
    EXPECT_DOUBLE_EQ(snap_to_device(12.6, 1), 13);
    EXPECT_DOUBLE_EQ(snap_to_device(12.6, 2), 12.5);
}

} // namespace
} // namespace vesk_ui
