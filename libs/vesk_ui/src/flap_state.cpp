/*
 * Decides whether a side flap should be open and eases its reveal value toward target() a frame at
 * a time. Explicit Open and Closed choices win; Automatic follows default_open except at narrow
 * widths. animate closes an exponential share of the gap per step, and slide_fraction shapes the
 * reveal with a cubic ease-out.
 */
#include "vesk_ui/flap_state.hpp"

#include <algorithm>
#include <cmath>

namespace vesk_ui {

namespace {

constexpr double SNAP = 0.001;
constexpr double RATE = 14;       // per second: the reveal closes ~76% of the gap in 0.1 s
constexpr double MAX_STEP = 0.1;  // a stalled frame must not jump the animation

} // namespace

bool FlapState::wants_open() const
{
    switch (open) {
    case FlapOpen::Closed:
        return false;
    case FlapOpen::Open:
        return true;
    case FlapOpen::Automatic:
        break;
    }
    // An Unknown width counts as not narrow here.
    return width != FlapWidth::Narrow && default_open;
}

bool FlapState::is_animating() const { return std::abs(reveal - target()) >= SNAP; }

void FlapState::apply_width(bool narrow)
{
    FlapWidth const now = narrow ? FlapWidth::Narrow : FlapWidth::Wide;
    if (width == FlapWidth::Unknown) {
        width = now;
        // The first known width jumps straight to the target with no animation.
        reveal = target();
    } else if (width != now) {
        width = now;
        // A change between narrow and wide drops any explicit choice.
        open = FlapOpen::Automatic;
    }
}

void FlapState::animate(double seconds)
{
    // Negative times count as no time.
    double const step = std::clamp(seconds, 0.0, MAX_STEP);
    double const goal = target();
    // The share of the gap closed is 1 - e^(-RATE·step), whatever the frame length.
    reveal += (1 - std::exp(-RATE * step)) * (goal - reveal);
    // Snapping ends the approach, which would otherwise never quite reach the goal.
    if (std::abs(reveal - goal) < SNAP)
        reveal = goal;
}

void FlapState::toggle() { open = wants_open() ? FlapOpen::Closed : FlapOpen::Open; }

double FlapState::slide_fraction() const
{
    double const r = std::clamp(reveal, 0.0, 1.0);
    double const rest = 1 - r;
    // Ease-out cubic: a reveal of 0.5 slides 0.875 of the way.
    return 1 - rest * rest * rest;
}

} // namespace vesk_ui
