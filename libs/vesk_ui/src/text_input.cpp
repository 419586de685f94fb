/*
 * A one-line text box built on TextWidget: the constructor and set_text flatten line breaks, and a
 * CommandSurface without a vertical mover leaves Enter and Tab to whoever holds it. Masking
 * replaces each character with MASK in what is measured and drawn, so shown_offset and text_offset
 * convert between byte offsets in the real text and in the shown text. The measured LineGeometry
 * is cached and dropped on every applied edit and mask change. after_input uses it to set m_scroll
 * so the caret stays inside the box.
 */
#include "vesk_ui/text_input.hpp"

#include <algorithm>

#include "text_commands.hpp"
#include "vesk_ui/editing/utf8.hpp"

namespace vesk_ui::widget::text_input {

using namespace editing;

namespace {

constexpr double CARET_HEIGHT = 18;

} // namespace

TextInput::TextInput(std::string id, std::string initial_text)
    : TextWidget(std::move(id), clean_text(initial_text, true))
{
    // Any applied edit drops the cached geometry, so the next geometry() call measures the new
    // text.
    m_session.set_listener([this](AppliedEdit const&, EditOrigin) { m_geometry.reset(); });
}

TextInput::~TextInput() = default;

std::string TextInput::masked_form(std::string_view text)
{
    std::string bullets;
    // One MASK per scalar value, so a two-byte "é" shows as a single bullet.
    for (std::size_t count = count_scalars(text); count > 0; --count)
        bullets += MASK;
    return bullets;
}

void TextInput::set_text(std::string_view text)
{
    m_session.reset(clean_text(text, true));
    // New text starts unscrolled; after_input corrects the scroll on the next input.
    m_scroll = 0;
}

void TextInput::set_selection(Selection selection) { m_session.select(selection); }

void TextInput::set_masked(bool masked)
{
    m_masked = masked;
    m_geometry.reset();
}

void TextInput::focus_changed(bool focused)
{
    TextWidget::focus_changed(focused);
    // Losing focus collapses the selection to a caret at its head.
    if (!focused)
        m_session.select(Selection::caret(selection().head));
}

// ---- The shown text and its geometry

std::string TextInput::shown_text() const { return m_masked ? masked_form(text()) : text(); }

std::size_t TextInput::shown_offset(std::size_t offset) const
{
    if (!m_masked)
        return offset;
    // Example: in "aéb", offset 3 (after "é") covers 2 scalars, giving shown offset 2 ×
    // MASK.size().
    return count_scalars(std::string_view(text()).substr(0, offset)) * MASK.size();
}

std::size_t TextInput::text_offset(std::size_t shown) const
{
    // Dividing rounds down, so a shown offset inside a bullet maps to the start of that bullet's
    // character.
    return m_masked ? offset_of_scalar(text(), shown / MASK.size()) : shown;
}

LineGeometry const& TextInput::geometry(TextRenderer const& text)
{
    if (!m_geometry)
        m_geometry = measure_line(text, shown_text(), FONT_SIZE, Font::Ui);
    return *m_geometry;
}

Rect TextInput::text_area() const { return rect().grown(-PADDING_X, 0); }

Rect TextInput::caret_rect() const
{
    Rect const area = text_area();
    double x = area.left - m_scroll;
    // Before the first measurement the caret sits at the area's left edge, less the scroll.
    if (m_geometry)
        x += m_geometry->x_of(shown_offset(selection().head));
    double const top = area.center().y - CARET_HEIGHT / 2;
    return { x, top, x + CARET_WIDTH, top + CARET_HEIGHT };
}

std::size_t TextInput::offset_at(Context& context, Point position)
{
    LineGeometry const& laid = geometry(context.text());
    // Pointer x is moved into line coordinates by undoing the area offset and scroll, matched to
    // the nearest shown offset, then mapped back to the real text.
    return text_offset(laid.offset_near(position.x - text_area().left + m_scroll, 0, laid.length));
}

CommandSurface TextInput::command_surface() { return { {}, m_masked }; }

// Keeps the caret inside the box, scrolling the text sideways.
void TextInput::after_input(Context& context, bool)
{
    LineGeometry const& laid = geometry(context.text());
    double const caret = laid.x_of(shown_offset(selection().head));
    // The visible width leaves room for the caret's own width.
    double const width = std::max(0.0, text_area().width() - CARET_WIDTH);
    if (caret - m_scroll > width)
        m_scroll = caret - width;
    if (caret < m_scroll)
        m_scroll = caret;
    m_scroll = std::clamp(m_scroll, 0.0, std::max(0.0, laid.width() - width));
}

bool TextInput::on_pointer_move(Context& context, PointerMove const& event)
{
    bool const hovered = rect().contains(event.position);
    // A frame is requested only when hover changes, since the border tint depends on it.
    if (hovered != m_hovered)
        context.request_frame();
    m_hovered = hovered;
    return TextWidget::on_pointer_move(context, event);
}

std::string TextInput::get_state() const
{
    // A masked input saves no state, not even its selection.
    if (m_masked)
        return {};
    std::size_t const values[] { selection().anchor, selection().head };
    return write_state(values);
}

void TextInput::set_state(std::string_view state)
{
    std::size_t values[2] = {};
    if (!read_state(state, values))
        return;
    m_session.select({ values[0], values[1] }); // clamped to the text and its characters
}

} // namespace vesk_ui::widget::text_input
