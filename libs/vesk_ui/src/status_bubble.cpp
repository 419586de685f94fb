/*
 * Times and draws a transient status pill. poke shows it fully opaque for HOLD, after which it
 * fades linearly over FADE, and hovering pins it at full opacity. alpha and needs_frame tell the
 * caller what opacity to draw and whether to keep animating. pill_size and draw_pill measure and
 * paint the padded capsule.
 */
#include "vesk_ui/status_bubble.hpp"

#include <algorithm>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui::status_bubble {

namespace {

constexpr double PADDING_X = 12;
constexpr double PADDING_Y = 6;

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

} // namespace

void StatusBubble::poke(TimePoint now)
{
    m_shown_since = now;
    // A poke while the pointer is over the bubble pins it at once.
    m_held = m_hovered;
}

void StatusBubble::set_hover(bool hovered, TimePoint now)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // Hover holds only a bubble that is still visible (it never brings back a faded one), and
    // leaving starts the hold again.
    if (hovered) {
        m_held = alpha(now) > 0;
    } else if (m_held) {
        m_held = false;
        m_shown_since = now;
    }
}

double StatusBubble::alpha(TimePoint now) const
{
    if (!m_shown_since)
        return 0;
    if (m_held)
        return 1;
    double const since_fade = seconds(now - *m_shown_since - HOLD);
    if (since_fade <= 0)
        return 1;
    // Half of FADE past the hold gives 0.5.
    return std::clamp(1 - since_fade / seconds(FADE), 0.0, 1.0);
}

// A held bubble stays at 1 and a faded one at 0, so frames are wanted only while fading.
bool StatusBubble::needs_frame(TimePoint now) const { return !m_held && alpha(now) > 0; }

Size pill_size(TextRenderer const& text, std::string_view label, double text_size)
{
    TextSize const size = text.measure(label, text_size);
    double const height = size.height + 2 * PADDING_Y;
    // Width is never below height, so an empty label gives a circle: text 0×12 makes a 24×24 pill.
    return { std::max(size.width + 2 * PADDING_X, height), height };
}

void draw_pill(Scene& scene, TextRenderer const& text, Theme const& theme, Rect rect, std::string_view label,
    double text_size, double alpha)
{
    // A fully faded bubble draws nothing, and the push and pop below stay paired.
    if (alpha <= 0)
        return;
    scene.push_opacity(alpha);
    double const radius = rect.height() / 2;
    Color const ground = paint::mix(theme.colors.text, theme.colors.surface, 0.06);
    scene.fill_rounded_rect(rect, radius, ground);
    Color const ink = theme.colors.on_surface(ground);
    TextSize const size = text.measure(label, text_size);
    Point const origin { rect.left + PADDING_X, rect.center().y - size.height / 2 };
    text.draw_text(scene, label, text_size, ink, origin, rect.width() - 2 * PADDING_X);
    scene.pop_layer();
}

} // namespace vesk_ui::status_bubble
