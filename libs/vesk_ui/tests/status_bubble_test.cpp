/*
 * Tests the timing of a status bubble that shows when poked, holds at full opacity for HOLD, then
 * fades linearly over FADE. Hover holds a visible bubble and restarts the hold on leaving. Every
 * call takes an explicit time point, so alpha and needs_frame are pure functions of the bubble's
 * state and the time passed in.
 */
#include <gtest/gtest.h>

#include "vesk_ui/status_bubble.hpp"

namespace vesk_ui::status_bubble {
namespace {

using std::chrono::milliseconds;

// A fixed time point rather than the clock, so each test's times are exact.
TimePoint const T0 = TimePoint {} + std::chrono::hours(1);

TEST(StatusBubble, HiddenUntilPokedThenHeldThenFades)
{
    StatusBubble bubble;
    EXPECT_EQ(bubble.alpha(T0), 0);
    EXPECT_FALSE(bubble.needs_frame(T0));
    bubble.poke(T0);
    // Fully opaque until the hold ends; needs_frame is true from then because the fade is about to
    // change alpha.
    EXPECT_EQ(bubble.alpha(T0 + HOLD), 1);
    EXPECT_TRUE(bubble.needs_frame(T0 + HOLD));
    // Halfway through the fade alpha is 0.5, which shows the fade is linear.
    EXPECT_DOUBLE_EQ(bubble.alpha(T0 + HOLD + FADE / 2), 0.5);
    EXPECT_EQ(bubble.alpha(T0 + HOLD + FADE), 0);
    // Once alpha reaches 0 nothing changes, so no more frames are needed.
    EXPECT_FALSE(bubble.needs_frame(T0 + HOLD + FADE));
}

TEST(StatusBubble, HoverHoldsAVisibleBubbleAndLeavingRestartsTheHold)
{
    StatusBubble bubble;
    bubble.poke(T0);
    TimePoint const fading = T0 + HOLD + FADE / 2;
    bubble.set_hover(true, fading);
    // Hovering halfway through the fade brings alpha back to 1 and keeps it there for as long as
    // the hover lasts.
    EXPECT_EQ(bubble.alpha(fading + std::chrono::minutes(5)), 1);
    EXPECT_FALSE(bubble.needs_frame(fading)); // nothing changes while held
    TimePoint const left = fading + std::chrono::minutes(5);
    bubble.set_hover(false, left);
    // Leaving starts a whole new hold from the time of leaving, not from the original poke.
    EXPECT_EQ(bubble.alpha(left + HOLD), 1);
    EXPECT_EQ(bubble.alpha(left + HOLD + FADE), 0);
}

TEST(StatusBubble, HoverNeverBringsBackAFadedBubble)
{
    StatusBubble bubble;
    bubble.set_hover(true, T0);
    // Hovering a bubble that was never poked shows nothing.
    EXPECT_EQ(bubble.alpha(T0), 0);
    bubble.set_hover(false, T0);
    bubble.poke(T0);
    TimePoint const gone = T0 + HOLD + FADE + milliseconds(1);
    bubble.set_hover(true, gone);
    // A hover arriving 1 ms after the fade has finished does not revive the bubble.
    EXPECT_EQ(bubble.alpha(gone), 0);
}

TEST(StatusBubble, PokeWhileHoveredIsHeld)
{
    StatusBubble bubble;
    bubble.set_hover(true, T0);
    bubble.poke(T0);
    EXPECT_EQ(bubble.alpha(T0 + std::chrono::hours(1)), 1);
}

} // namespace
} // namespace vesk_ui::status_bubble
