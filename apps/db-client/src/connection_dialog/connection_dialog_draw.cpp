// The dialog's drawing, on top of the workspace: scrim, card, title, engine selector, fields,
// the password note and the two buttons. Drawing also places the inputs and keeps the hit
// regions that presses are tested against.
#include <algorithm>

#include "connection_dialog.hpp"
#include "connection_security.hpp"
#include "vesk_ui/button.hpp"
#include "vesk_ui/color.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client {

using namespace vesk_ui;

namespace {

constexpr double TITLE_SIZE = 18;
constexpr double ENGINE_SIZE = 12.5;
constexpr double LABEL_SIZE = 11;
constexpr double TLS_SIZE = 11.5;
constexpr double NOTE_SIZE = 10.5;
constexpr double BUTTON_SIZE = 12.5;
constexpr double BUTTON_RADIUS = 6;
// The alpha applied to the scrim colour, so the workspace stays visible but dimmed under the card.
constexpr std::uint8_t SCRIM_ALPHA = 110;
// Drawn only when the layout gives the note a place.
constexpr std::string_view NOTE = "The password is kept in memory for this session only and is never written to disk.";

} // namespace

// Paints one frame of the open dialog from the layout that draw has just computed. Painting the
// fields is also where the inputs get placed.
class ConnectionDialog::Painter {
public:
    Painter(ConnectionDialog& dialog, DrawContext& context)
        : m_dialog(dialog)
        , m_context(context)
        , m_colors(context.theme.colors)
    {
    }

    void paint()
    {
        Scene& scene = m_context.scene;
        // The scrim covers the dialog's whole rect and is painted first; everything after it is
        // painted over it.
        scene.fill_rect(m_dialog.rect(), paint::with_alpha(m_colors.scrim, SCRIM_ALPHA));
        paint_card();
        m_context.text.draw_text(scene, "New connection", TITLE_SIZE, m_colors.text, layout().title);
        paint_engines();
        paint_tls();
        paint_fields();
        if (layout().note)
            m_context.text.draw_text(scene, NOTE, NOTE_SIZE, m_colors.muted, *layout().note);
        paint_button(layout().cancel, "Cancel", ButtonStyle::Normal);
        paint_button(layout().save, "Save", ButtonStyle::Emphasised);
    }

private:
    DialogLayout const& layout() const { return m_dialog.m_layout; }
    bool is_hovered(Rect rect) const { return rect.contains(m_dialog.m_pointer); }

    void paint_card()
    {
        Rect const card = layout().card;
        // Half the card's shorter side, capped at 12. E.g. a 300 by 20 card gets radius 10, and a
        // 400 by 300 card gets 12.
        double const radius = std::min(std::min(card.width(), card.height()) / 2, 12.0);
        m_context.scene.fill_rounded_rect(card, radius, chrome::shell::panel_ground(m_context.theme));
        // Insetting by half the 1-wide stroke keeps the border inside the card's edge.
        m_context.scene.stroke_rounded_rect(card.inset(0.5), radius, 1, chrome::shell::panel_border(m_context.theme));
    }

    void paint_engines()
    {
        Scene& scene = m_context.scene;
        auto const& options = layout().engine_options;
        // The segmented control spans from the first option's top-left to the last option's
        // bottom-right. Unlike the TLS row, this code calls front() and back() with no emptiness
        // check.
        Rect const whole { options.front().left, options.front().top, options.back().right, options.back().bottom };
        double const radius = m_context.theme.metrics.control_radius;
        scene.fill_rounded_rect(whole, radius, m_colors.surface);
        for (std::size_t index = 0; index < options.size(); ++index) {
            Engine const engine = Engine(index);
            bool const selected = engine == m_dialog.m_engine;
            Color ink = m_colors.text;
            if (selected) {
                scene.fill_rounded_rect(options[index], radius, m_colors.accent);
                // The selected option's ink is chosen to read on the accent fill.
                ink = m_colors.on_surface(m_colors.accent);
            } else if (is_hovered(options[index])) {
                scene.fill_rounded_rect(options[index], radius, paint::with_alpha(m_colors.hover_ink, 24));
            }
            paint_centred(engine_label(engine), ENGINE_SIZE, ink, options[index]);
        }
        scene.stroke_rounded_rect(whole.inset(0.5), radius, 1, surface::edge_outline(m_context.theme));
    }

    void paint_tls()
    {
        // The row is skipped when the layout gives it no label or no option boxes.
        if (!layout().tls_label || layout().tls_options.empty())
            return;
        Scene& scene = m_context.scene;
        std::string_view const label = m_dialog.m_tls_mode ? TLS_LABEL : TLS_AUTOMATIC_LABEL;
        m_context.text.draw_text(scene, label, LABEL_SIZE, m_colors.muted, *layout().tls_label);
        auto const& options = layout().tls_options;
        auto const modes = tls_modes_offered(m_dialog.m_engine);
        Rect const whole { options.front().left, options.front().top, options.back().right, options.back().bottom };
        double const radius = m_context.theme.metrics.control_radius;
        scene.fill_rounded_rect(whole, radius, m_colors.surface);
        // Bounded by both the option boxes and the offered modes, as in on_pointer_press.
        for (std::size_t index = 0; index < options.size() && index < modes.size(); ++index) {
            Color ink = m_colors.text;
            if (m_dialog.m_tls_mode == modes[index]) {
                scene.fill_rounded_rect(options[index], radius, m_colors.accent);
                ink = m_colors.on_surface(m_colors.accent);
            } else if (is_hovered(options[index])) {
                scene.fill_rounded_rect(options[index], radius, paint::with_alpha(m_colors.hover_ink, 24));
            }
            paint_centred(tls_mode_label(m_dialog.m_engine, modes[index]), TLS_SIZE, ink, options[index]);
        }
        scene.stroke_rounded_rect(whole.inset(0.5), radius, 1, surface::edge_outline(m_context.theme));
    }

    void paint_fields()
    {
        for (auto const& place : layout().fields) {
            auto const& field = CONNECTION_FIELDS[place.field];
            m_context.text.draw_text(m_context.scene, field.drawn_label, LABEL_SIZE, m_colors.muted, place.label);
            TextInput& input = *m_dialog.m_inputs[place.field];
            // An input gets its box only here, so its position changes only when the dialog draws.
            input.place(place.box);
            input.draw(m_context);
        }
    }

    void paint_button(Rect rect, std::string_view label, ButtonStyle style)
    {
        ButtonLook look;
        look.style = style;
        look.hovered = is_hovered(rect);
        look.text_size = BUTTON_SIZE;
        look.radius = BUTTON_RADIUS;
        Button::paint(m_context.scene, m_context.text, m_context.theme, rect, label, look);
    }

    // Centres the text by its measured size. E.g. text 40 wide in a rect 100 wide starts at left +
    // 30.
    void paint_centred(std::string_view text, double size, Color ink, Rect rect)
    {
        TextSize const measured = m_context.text.measure(text, size);
        Point const origin { rect.left + (rect.width() - measured.width) / 2,
            rect.top + (rect.height() - measured.height) / 2 };
        m_context.text.draw_text(m_context.scene, text, size, ink, origin);
    }

    ConnectionDialog& m_dialog;
    DrawContext& m_context;
    Colors const& m_colors;
};

void ConnectionDialog::draw(DrawContext& context)
{
    if (!m_open)
        return;
    // The layout is rebuilt from the dialog's rect, the engine and the theme before painting, so
    // the paint and the following presses use the same regions. While closed, m_layout keeps the
    // last frame's regions.
    m_layout = dialog_layout(rect(), m_engine, context.theme.metrics);
    Painter(*this, context).paint();
}

} // namespace db_client
