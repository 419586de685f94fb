#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "vesk_ui/forward.hpp"
#include "vesk_ui/geometry.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui::status_bubble {

/// How long a poked bubble stays fully shown, and how long it then fades.
inline constexpr std::chrono::milliseconds HOLD { 2400 };
inline constexpr std::chrono::milliseconds FADE { 600 };

/// A transient status pill: shown fully when poked, held while hovered, then faded out.
class StatusBubble {
public:
    /// Shows the bubble fully from `now` on.
    void poke(TimePoint now);
    /// While hovered a visible bubble stays fully shown; the hold starts again when hover ends.
    void set_hover(bool hovered, TimePoint now);
    bool is_hovered() const { return m_hovered; }
    /// Opacity at `now`: 1 while held, falling linearly to 0 over the fade.
    double alpha(TimePoint now) const;
    /// True while the bubble is visible and not held by hover, so its fade needs frames.
    bool needs_frame(TimePoint now) const;

private:
    std::optional<TimePoint> m_shown_since;
    bool m_hovered = false;
    /// Hovered while visible: shown fully until hover ends.
    bool m_held = false;
};

/// The pill's size for `text` at `text_size`: text plus padding, at least as wide as tall.
Size pill_size(TextRenderer const& text, std::string_view label, double text_size);

/// Paints the pill in `rect` at opacity `alpha`.
void draw_pill(Scene& scene, TextRenderer const& text, Theme const& theme, Rect rect, std::string_view label,
    double text_size, double alpha);

} // namespace vesk_ui::status_bubble
