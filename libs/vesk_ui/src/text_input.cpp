#include "vesk_ui/text_input.hpp"

#include <algorithm>
#include <charconv>

#include "text_commands.hpp"
#include "vesk_ui/editing/utf8.hpp"

namespace vesk_ui::widget::text_input {

using namespace editing;

namespace {

constexpr double TEXT_HEIGHT = 18;

} // namespace

TextInput::TextInput(std::string id, std::string initial_text)
    : m_id(std::move(id))
    , m_session(clean_text(initial_text, true))
{
    m_session.set_listener([this](AppliedEdit const&, EditOrigin) { m_geometry.reset(); });
}

TextInput::~TextInput() = default;

void TextInput::set_text(std::string_view text)
{
    m_session.reset(clean_text(text, true));
    m_scroll = 0;
}

void TextInput::set_selection(Selection selection) { m_session.select(selection); }

void TextInput::set_masked(bool masked)
{
    m_masked = masked;
    m_geometry.reset();
}

void TextInput::set_focused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (!focused) {
        m_session.select(Selection::caret(m_session.selection().head));
        m_preedit.clear();
        m_drag.reset();
    }
}

// ---- The shown text and its geometry

std::string TextInput::masked_form(std::string_view text)
{
    std::string bullets;
    for (std::size_t count = count_scalars(text); count > 0; --count)
        bullets += MASK;
    return bullets;
}

std::string TextInput::shown_text() const { return m_masked ? masked_form(m_session.text()) : m_session.text(); }

std::size_t TextInput::shown_offset(std::size_t offset) const
{
    if (!m_masked)
        return offset;
    return count_scalars(std::string_view(m_session.text()).substr(0, offset)) * MASK.size();
}

std::size_t TextInput::text_offset(std::size_t shown) const
{
    return m_masked ? offset_of_scalar(m_session.text(), shown / MASK.size()) : shown;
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
    if (m_geometry)
        x += m_geometry->x_of(shown_offset(m_session.selection().head));
    double const top = area.center().y - TEXT_HEIGHT / 2;
    return { x, top, x + CARET_WIDTH, top + TEXT_HEIGHT };
}

std::size_t TextInput::offset_at(TextRenderer const& text, double x)
{
    LineGeometry const& laid = geometry(text);
    return text_offset(laid.offset_near(x - text_area().left + m_scroll, 0, laid.length));
}

void TextInput::scroll_caret_into_view(TextRenderer const& text)
{
    LineGeometry const& laid = geometry(text);
    double const caret = laid.x_of(shown_offset(m_session.selection().head));
    double const width = std::max(0.0, text_area().width() - CARET_WIDTH);
    if (caret - m_scroll > width)
        m_scroll = caret - width;
    if (caret < m_scroll)
        m_scroll = caret;
    m_scroll = std::clamp(m_scroll, 0.0, std::max(0.0, laid.width() - width));
}

CommandSurface TextInput::command_surface() const { return { {}, m_masked }; }

void TextInput::take_focus(Context& context)
{
    set_focused(true);
    context.set_focus(*this);
}

// ---- What the toolkit asks

CursorShape TextInput::cursor_shape(Point position) const
{
    return rect().contains(position) ? CursorShape::Text : CursorShape::Default;
}

std::optional<Rect> TextInput::ime_cursor_rect() const
{
    if (!m_focused)
        return std::nullopt;
    return caret_rect();
}

std::optional<AccessNode> TextInput::accessibility() const
{
    AccessNode node;
    node.id = m_id;
    node.role = AccessRole::TextInput;
    node.label = m_label;
    if (!m_masked)
        node.value = m_session.text();
    node.rect = rect();
    node.states.focusable = true;
    node.states.focused = m_focused;
    node.states.is_protected = m_masked;
    return node;
}

bool TextInput::perform_action(Context& context, ActionValue const& value)
{
    switch (value.kind) {
    case ActionKind::SetText:
        set_text(value.text);
        return true;
    case ActionKind::Activate:
    case ActionKind::Click:
        take_focus(context);
        return true;
    default:
        return false;
    }
}

bool TextInput::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    return control_id == m_id && perform_action(context, value);
}

// The state is "anchor head"; a masked input keeps none, as offsets tell a secret's length.
std::string TextInput::get_state() const
{
    if (m_masked)
        return {};
    return std::to_string(m_session.selection().anchor) + " " + std::to_string(m_session.selection().head);
}

void TextInput::set_state(std::string_view state)
{
    std::size_t values[2] = {};
    char const* at = state.data();
    char const* const end = state.data() + state.size();
    for (std::size_t& value : values) {
        while (at < end && *at == ' ')
            ++at;
        auto const [next, error] = std::from_chars(at, end, value);
        if (error != std::errc())
            return;
        at = next;
    }
    std::size_t const size = m_session.text().size();
    m_session.select({ std::min(values[0], size), std::min(values[1], size) });
}

std::optional<TextReview> TextInput::text_review() const
{
    if (m_masked)
        return std::nullopt;
    return TextReview { m_session.text(), m_session.selection().start(), m_session.selection().end() };
}

// ---- Input

bool TextInput::on_pointer_move(Context& context, PointerMove const& event)
{
    bool const hovered = rect().contains(event.position);
    if (hovered != m_hovered)
        context.request_frame();
    m_hovered = hovered;
    if (!m_drag)
        return false;
    m_session.select(m_drag->to(m_session.text(), offset_at(context.text(), event.position.x)));
    scroll_caret_into_view(context.text());
    context.request_frame();
    return true;
}

bool TextInput::on_pointer_press(Context& context, PointerPress const& event)
{
    if (!rect().contains(event.position))
        return false;
    std::size_t const offset = offset_at(context.text(), event.position.x);
    if (event.button == PointerButton::Middle) {
        take_focus(context);
        m_session.select(Selection::caret(offset));
        type_text(m_session, context.primary_selection_text(), command_surface());
        m_session.close_run();
    } else if (event.button == PointerButton::Left) {
        take_focus(context);
        SelectUnit unit = unit_for_clicks(m_clicks.count(context.now(), event));
        // A masked text has no words to tell apart: a double-click selects it all.
        if (m_masked && unit == SelectUnit::Word)
            unit = SelectUnit::Line;
        Selection const pressed = event.modifiers.shift && unit == SelectUnit::Character
            ? Selection { m_session.selection().anchor, offset }
            : unit_at(m_session.text(), offset, unit);
        m_session.select(pressed);
        m_drag = SelectionDrag { unit, unit == SelectUnit::Character ? Selection::caret(pressed.anchor) : pressed };
    } else {
        return false;
    }
    scroll_caret_into_view(context.text());
    context.request_frame();
    return true;
}

bool TextInput::on_pointer_release(Context& context, PointerRelease const& event)
{
    if (!m_drag || event.button != PointerButton::Left)
        return false;
    m_drag.reset();
    if (!m_masked && !m_session.selection().is_empty())
        context.set_primary_selection(std::string(m_session.selected_text()));
    return true;
}

bool TextInput::on_key_press(Context& context, KeyPress const& event)
{
    if (!m_focused)
        return false;
    bool handled = false;
    if (auto const command = command_for_key(event)) {
        handled = run_command(m_session, *command, context, command_surface());
    } else if (types_text(event)) {
        type_text(m_session, event.text, command_surface());
        handled = true;
    }
    if (handled) {
        scroll_caret_into_view(context.text());
        context.request_frame();
    }
    return handled;
}

bool TextInput::on_text_commit(Context& context, TextCommit const& event)
{
    if (!m_focused)
        return false;
    m_preedit.clear();
    type_text(m_session, event.text, command_surface());
    scroll_caret_into_view(context.text());
    context.request_frame();
    return true;
}

bool TextInput::on_preedit(Context& context, Preedit const& event)
{
    if (!m_focused)
        return false;
    m_preedit = event.text;
    m_preedit_cursor = std::min(event.cursor, m_preedit.size());
    context.request_frame();
    return true;
}

bool TextInput::on_focus_in(Context&)
{
    set_focused(true);
    return true;
}

bool TextInput::on_focus_out(Context&)
{
    set_focused(false);
    return true;
}

} // namespace vesk_ui::widget::text_input
