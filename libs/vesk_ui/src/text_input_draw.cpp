// The text input's drawing: its box, then the text clipped to it, scrolled to show the caret.
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_input.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui::widget::text_input {

using namespace editing;

// Draws one TextInput frame from the widget's own scroll, mask, preedit and focus. Made per draw
// call, it works out the text area and the top of a vertically centred line once for all its
// steps.
class TextInput::Painter {
public:
    Painter(TextInput& input, DrawContext& context)
        : m_input(input)
        , m_context(context)
        , m_area(input.text_area())
        , m_top(m_area.center().y - context.text.line_metrics(FONT_SIZE).height / 2)
    {
    }

    void paint()
    {
        paint_box();
        LineGeometry const& geometry = m_input.geometry(m_context.text);
        // Grown by the caret's width on each side so a caret at either end is not clipped; the
        // pop_layer at the end closes this clip.
        m_context.scene.push_clip(m_area.grown(CARET_WIDTH, 0));
        double const x = m_area.left - m_input.m_scroll;
        // The selection is filled before the text so the glyphs sit on top of it.
        paint_selection(geometry, x);
        std::string const shown = m_input.shown_text();
        Color const ink = m_context.theme.colors.text;
        if (m_input.m_preedit.empty()) {
            m_context.text.draw_text(m_context.scene, shown, FONT_SIZE, ink, { x, m_top });
        } else {
            // The composing text stands at the caret, the rest of the line moved aside for it.
            std::size_t const at = m_input.shown_offset(m_input.selection().head);
            double const caret = x + geometry.x_of(at);
            std::string const preedit = preedit_shown();
            // The text after the caret is shifted right by this width; geometry is of the
            // committed text alone, so the caret's x ignores the preedit.
            double const width = m_context.text.measure(preedit, FONT_SIZE).width;
            m_context.text.draw_text(m_context.scene, std::string_view(shown).substr(0, at), FONT_SIZE, ink, { x, m_top });
            m_context.text.draw_text(m_context.scene, preedit, FONT_SIZE, ink, { caret, m_top });
            m_context.text.draw_text(m_context.scene, std::string_view(shown).substr(at), FONT_SIZE, ink, { caret + width, m_top });
            // The underline runs along the bottom of the line box under the composing text only.
            double const underline = m_top + m_context.text.line_metrics(FONT_SIZE).height;
            m_context.scene.line({ caret, underline }, { caret + width, underline }, 1, ink);
        }
        if (m_input.is_focused())
            m_context.scene.fill_rect(m_input.caret_rect(), ink);
        m_context.scene.pop_layer();
    }

private:
    void paint_box()
    {
        Theme const& theme = m_context.theme;
        Rect const box = m_input.rect();
        // Radius is capped at half the height so a short box becomes a pill instead of overlapping
        // corners.
        double const radius = std::min(theme.metrics.control_radius, box.height() / 2);
        m_context.scene.fill_rounded_rect(box, radius, theme.colors.surface);
        Color edge = surface::edge_outline(theme);
        // Focus takes priority over hover; hover blends the outline a quarter of the way toward
        // the text colour.
        if (m_input.is_focused())
            edge = theme.colors.accent;
        else if (m_input.m_hovered)
            edge = paint::mix(edge, theme.colors.text, 0.25);
        // Inset by half a unit so a 1-unit stroke stays inside the box.
        m_context.scene.stroke_rounded_rect(box.inset(0.5), radius, m_input.is_focused() ? 1.5 : 1, edge);
    }

    void paint_selection(LineGeometry const& geometry, double x)
    {
        Selection const selection = m_input.selection();
        if (selection.is_empty())
            return;
        // Both ends go through shown_offset so a masked selection covers whole bullets.
        double const left = x + geometry.x_of(m_input.shown_offset(selection.start()));
        double const right = x + geometry.x_of(m_input.shown_offset(selection.end()));
        double const height = m_context.text.line_metrics(FONT_SIZE).height;
        m_context.scene.fill_rect({ left, m_top, right, m_top + height }, m_context.theme.colors.selected);
    }

    // A masked input shows its composing text as bullets too.
    std::string preedit_shown() const
    {
        return m_input.m_masked ? masked_form(m_input.m_preedit) : m_input.m_preedit;
    }

    TextInput& m_input;
    DrawContext& m_context;
    Rect m_area;
    double m_top;
};

void TextInput::draw(DrawContext& context)
{
    // A zero-size box draws nothing.
    if (rect().is_empty())
        return;
    Painter(*this, context).paint();
}

} // namespace vesk_ui::widget::text_input
