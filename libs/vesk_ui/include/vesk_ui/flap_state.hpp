#pragma once

#include <cstdint>

namespace vesk_ui {

/// Whether a flap (a side panel that slides in and out) is wanted open.
enum class FlapOpen : std::uint8_t { Closed = 0, Open = 1, Automatic = 2 };
/// The window width class the flap was last laid out in.
enum class FlapWidth : std::uint8_t { Wide = 0, Narrow = 1, Unknown = 2 };

/// A side panel's open state and its animated reveal. Automatic means open in wide windows when
/// `default_open`, closed in narrow ones.
struct FlapState {
    /// 0 hidden … 1 shown.
    double reveal = 1.0;
    FlapOpen open = FlapOpen::Automatic;
    FlapWidth width = FlapWidth::Unknown;
    bool default_open = true;

    /// Whether the flap should end up open in the current width class.
    bool wants_open() const;
    /// 1 when the flap should end up open, else 0.
    double target() const { return wants_open() ? 1.0 : 0.0; }
    /// True while the reveal has not reached its target.
    bool is_animating() const;

    /// Records the width class of a layout: the first one sets the reveal at once; a change of
    /// class makes the open state automatic again, so the flap slides to the class's default.
    void apply_width(bool narrow);
    /// Moves the reveal toward its target for `seconds` elapsed (exponential, at most 0.1 s a step).
    void animate(double seconds);
    void toggle();
    void close() { open = FlapOpen::Closed; }

    /// The reveal eased for sliding over content: fast at first, settling gently.
    double slide_fraction() const;
};

} // namespace vesk_ui
