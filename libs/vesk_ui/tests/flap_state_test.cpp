/*
 * Tests FlapState, whose `reveal` runs from 0 (hidden) to 1 (shown) and follows an open mode of
 * Open, Closed or Automatic together with the narrow or wide class passed to apply_width(). The
 * first apply_width() sets the reveal at once. A later change of class returns the mode to
 * Automatic and starts an animation that animate() steps toward the target.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vesk_ui/flap_state.hpp"

namespace vesk_ui {
namespace {

void settle(FlapState& flap)
{
    // Stops after 200 sixtieth-second steps, so an animation that never settles fails the
    // expectation instead of hanging.
    for (int step = 0; step < 200 && flap.is_animating(); ++step)
        flap.animate(1.0 / 60);
}

TEST(FlapState, FirstLayoutSetsTheRevealWithoutAnimating)
{
    FlapState wide;
    wide.reveal = 0.3;
    wide.apply_width(false);
    EXPECT_EQ(wide.reveal, 1.0);

    FlapState narrow;
    narrow.apply_width(true);
    EXPECT_EQ(narrow.reveal, 0.0);

    FlapState closed_wide;
    closed_wide.open = FlapOpen::Closed;
    closed_wide.apply_width(false);
    EXPECT_EQ(closed_wide.reveal, 0.0);
}

TEST(FlapState, ChangingWidthClassMakesItAutomaticAndSlides)
{
    FlapState flap;
    flap.apply_width(false);
    flap.open = FlapOpen::Open;
    flap.apply_width(true);
    EXPECT_EQ(flap.open, FlapOpen::Automatic);
    EXPECT_TRUE(flap.is_animating());
    flap.animate(1.0 / 60);
    EXPECT_GT(flap.reveal, 0.0);
    EXPECT_LT(flap.reveal, 1.0);
    settle(flap);
    EXPECT_EQ(flap.reveal, 0.0);
    flap.apply_width(false);
    settle(flap);
    EXPECT_EQ(flap.reveal, 1.0);
}

TEST(FlapState, AnimationStepIsCappedAndSnaps)
{
    FlapState flap;
    flap.apply_width(false);
    flap.close();
    // The step is capped at 0.1 s. Starting from 1, the reveal becomes exp(−1.4), so it decays
    // exponentially at 14 per second: 14 × 0.1 = 1.4.
    flap.animate(5.0); // a stalled frame counts as 0.1 s
    EXPECT_NEAR(flap.reveal, std::exp(-1.4), 1e-9);
    flap.reveal = 0.0009;
    flap.animate(0.001);
    // A reveal this close to the target snaps to it.
    EXPECT_EQ(flap.reveal, 0.0);
}

TEST(FlapState, ToggleFlipsWhatAutomaticMeansInEachWidth)
{
    FlapState wide;
    wide.apply_width(false);
    // Toggling flips against what Automatic means in the current class: open when wide, so the
    // first toggle closes, and closed when narrow, so it opens.
    wide.toggle();
    EXPECT_EQ(wide.open, FlapOpen::Closed);
    wide.toggle();
    EXPECT_EQ(wide.open, FlapOpen::Open);

    FlapState narrow;
    narrow.apply_width(true);
    narrow.toggle();
    EXPECT_EQ(narrow.open, FlapOpen::Open);
}

TEST(FlapState, SlideFractionEasesOut)
{
    FlapState flap;
    flap.reveal = 0.5;
    // 0.5 gives 0.875, which fits an ease-out of 1 − (1 − r)³: 1 − 0.125.
    EXPECT_DOUBLE_EQ(flap.slide_fraction(), 0.875);
    flap.reveal = 0;
    EXPECT_EQ(flap.slide_fraction(), 0);
    flap.reveal = 1;
    EXPECT_EQ(flap.slide_fraction(), 1);
}

} // namespace
} // namespace vesk_ui
