#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "vesk_ui/geometry.hpp"

namespace vesk_ui {

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    /// The logo key; Command on keyboards that have one.
    bool super = false;

    bool none() const { return !shift && !control && !alt && !super; }
    bool operator==(Modifiers const&) const = default;
};

enum class PointerButton : std::uint8_t { None, Left, Right, Middle };

/// Keys named by what they do. Printable keys are `Character` and carry the character.
enum class Key : std::uint8_t {
    Unknown,
    Character,
    Escape,
    Tab,
    Backtab,
    Backspace,
    Enter,
    Insert,
    Delete,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Space,
    Menu,
    /// Moves the keyboard between the regions of a window.
    F6,
};

/// Pointer positions are logical pixels in window coordinates.
struct PointerMove {
    Point position;
    Modifiers modifiers;
};

struct PointerPress {
    Point position;
    PointerButton button = PointerButton::Left;
    Modifiers modifiers;
    int click_count = 1;
};

struct PointerRelease {
    Point position;
    PointerButton button = PointerButton::Left;
    Modifiers modifiers;
};

/// Wheel deltas in notches (one notch of a common mouse wheel is 1.0); positive y scrolls up.
struct Wheel {
    Point position;
    double delta_x = 0;
    double delta_y = 0;
    Modifiers modifiers;
};

struct KeyPress {
    Key key = Key::Unknown;
    /// For `Key::Character` the character, lower case for letters; 0 otherwise.
    char32_t character = 0;
    /// The text the key types (UTF-8), empty for keys that type nothing.
    std::string text;
    Modifiers modifiers;
    bool repeat = false;
};

struct KeyRelease {
    Key key = Key::Unknown;
    char32_t character = 0;
    Modifiers modifiers;
};

/// Text an input method composed and committed (UTF-8); it arrives without a key press.
struct TextCommit {
    std::string text;
};

/// Text an input method is still composing; empty when composition ended without a commit.
struct Preedit {
    std::string text;
    /// Where the input method's cursor stands in `text`, as a byte offset.
    std::size_t cursor = 0;
};

struct FocusIn { };
struct FocusOut { };

using Event = std::variant<PointerMove, PointerPress, PointerRelease, Wheel, KeyPress, KeyRelease, TextCommit,
    Preedit, FocusIn, FocusOut>;

/// The pointer position of pointer and wheel events.
std::optional<Point> event_position(Event const& event);

} // namespace vesk_ui
