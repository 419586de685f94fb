#include "vesk_ui/code_editor.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "text_commands.hpp"
#include "vesk_ui/editing/utf8.hpp"

namespace vesk_ui::widget::code_editor {

using namespace editing;

CodeEditor::CodeEditor(std::string id, Language language, std::string text)
    : m_id(std::move(id))
    , m_language(language)
    , m_session(clean_text(text, false))
{
    m_session.set_listener([this](AppliedEdit const& edit, EditOrigin origin) { on_edit(edit, origin); });
    m_highlight.reset(m_session.buffer().line_count());
}

CodeEditor::~CodeEditor() = default;

void CodeEditor::set_font_size(double size)
{
    if (m_font_size == size || !(size > 0))
        return;
    m_font_size = size;
    if (m_text) {
        TextRenderer const text = *m_text;
        m_text.reset();
        ensure_layout(text);
    }
}

void CodeEditor::set_text(std::string_view text)
{
    m_session.replace_all(clean_text(text, false));
    scroll_caret_into_view();
}

void CodeEditor::set_selection(Selection selection)
{
    m_session.select(selection);
    m_preferred_x.reset();
    scroll_caret_into_view();
}

void CodeEditor::set_focused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (!focused) {
        m_session.close_run();
        m_preedit.clear();
        m_drag.reset();
    }
}

void CodeEditor::set_rect(Rect rect)
{
    Widget::set_rect(rect);
    rewrap();
}

double CodeEditor::content_height() const { return m_content_height; }

std::optional<double> CodeEditor::measured_line_height() const
{
    return m_layout.is_ready() ? std::optional(m_line_height) : std::nullopt;
}

bool CodeEditor::take_changed() { return std::exchange(m_changed, false); }

std::span<HighlightSpan const> CodeEditor::highlight_spans(std::size_t line)
{
    if (m_language != Language::Sql || line >= m_session.buffer().line_count())
        return {};
    return m_highlight.spans(m_session.buffer(), line);
}

// ---- Layout

void CodeEditor::on_edit(AppliedEdit const& edit, EditOrigin)
{
    m_layout.on_edit(m_session.buffer(), edit);
    m_highlight.on_edit(edit.line, edit.old_lines, edit.new_lines);
    m_content_height = m_layout.is_ready() ? double(m_layout.row_count()) * m_line_height + 2 * PADDING_Y : 0;
    m_changed = true;
}

void CodeEditor::ensure_layout(TextRenderer const& text)
{
    if (m_text)
        return;
    m_text = text;
    double const size = font_size_or_default();
    m_line_height = std::ceil(text.line_metrics(size, Font::Code).height);
    m_layout.reset(m_session.buffer(),
        [text, size](std::string_view line) { return measure_line(text, line, size, Font::Code); });
    rewrap();
}

void CodeEditor::rewrap()
{
    if (!m_layout.is_ready())
        return;
    // Until the editor has a width, lines do not wrap at all rather than at every character.
    double const width = rect().width() > 0 ? std::max(1.0, rect().width() - 2 * PADDING_X - CARET_WIDTH) : 0;
    m_layout.set_wrap_width(m_session.buffer(), width);
    double const height = double(m_layout.row_count()) * m_line_height + 2 * PADDING_Y;
    if (height != m_content_height)
        m_changed = true;
    m_content_height = height;
    scroll_to(m_scroll);
}

Size CodeEditor::measure(Context& context, KnownSize known, AvailableSpace available)
{
    ensure_layout(context.text());
    double const width = known.width.value_or(available.width.value_or(rect().width()));
    set_rect(Rect::from_size({ rect().left, rect().top }, { width, rect().height() }));
    return { width, known.height.value_or(m_content_height) };
}

void CodeEditor::apply_layout(Context& context, Rect rect)
{
    ensure_layout(context.text());
    set_rect(rect);
}

// ---- Scrolling and geometry

double CodeEditor::viewport_height() const { return std::max(0.0, rect().height() - 2 * PADDING_Y); }

double CodeEditor::max_scroll() const { return std::max(0.0, m_content_height - rect().height()); }

void CodeEditor::scroll_to(double offset) { m_scroll = std::clamp(offset, 0.0, max_scroll()); }

void CodeEditor::scroll_caret_into_view()
{
    if (!m_layout.is_ready())
        return;
    double const top = double(m_layout.place_of(m_session.buffer(), m_session.selection().head).row) * m_line_height;
    if (top < m_scroll)
        scroll_to(top);
    else if (top + m_line_height > m_scroll + viewport_height())
        scroll_to(top + m_line_height - viewport_height());
}

std::size_t CodeEditor::offset_at(Point position) const
{
    if (!m_layout.is_ready())
        return m_session.selection().head;
    double const y = position.y - rect().top - PADDING_Y + m_scroll;
    if (y < 0)
        return 0;
    auto const row = std::size_t(y / m_line_height);
    if (row >= m_layout.row_count())
        return m_session.text().size();
    return m_layout.offset_in_row(m_session.buffer(), row, position.x - rect().left - PADDING_X);
}

Rect CodeEditor::caret_rect() const
{
    if (!m_layout.is_ready())
        return { rect().left + PADDING_X, rect().top + PADDING_Y, rect().left + PADDING_X + CARET_WIDTH,
            rect().top + PADDING_Y + 16 };
    CaretPlace const place = m_layout.place_of(m_session.buffer(), m_session.selection().head);
    double x = rect().left + PADDING_X + place.x;
    if (!m_preedit.empty())
        x += m_text->measure(std::string_view(m_preedit).substr(0, m_preedit_cursor), font_size_or_default(), Font::Code).width;
    double const top = rect().top + PADDING_Y + double(place.row) * m_line_height - m_scroll;
    return { x, top, x + CARET_WIDTH, top + m_line_height };
}

std::size_t CodeEditor::vertical_target(Motion motion, std::size_t head)
{
    CaretPlace const place = m_layout.place_of(m_session.buffer(), head);
    if (!m_preferred_x)
        m_preferred_x = place.x;
    long const page = std::max(1L, long(viewport_height() / m_line_height) - 1);
    long step = 1;
    switch (motion) {
    case Motion::Up: step = -1; break;
    case Motion::PageUp: step = -page; break;
    case Motion::PageDown: step = page; break;
    default: break;
    }
    long const row = long(place.row) + step;
    if (row < 0)
        return 0;
    if (row >= long(m_layout.row_count()))
        return m_session.text().size();
    if (motion == Motion::PageUp || motion == Motion::PageDown)
        scroll_to(m_scroll + double(step) * m_line_height);
    return m_layout.offset_in_row(m_session.buffer(), std::size_t(row), *m_preferred_x);
}

// ---- What the toolkit asks

CursorShape CodeEditor::cursor_shape(Point position) const
{
    return rect().contains(position) ? CursorShape::Text : CursorShape::Default;
}

std::optional<Rect> CodeEditor::ime_cursor_rect() const
{
    if (!m_focused)
        return std::nullopt;
    return caret_rect();
}

std::optional<AccessNode> CodeEditor::accessibility() const
{
    AccessNode node;
    node.id = m_id;
    node.role = AccessRole::TextInput;
    node.label = m_label;
    node.value = m_session.text();
    node.rect = rect();
    node.states.focusable = true;
    node.states.focused = m_focused;
    return node;
}

bool CodeEditor::perform_action(Context& context, ActionValue const& value)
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

bool CodeEditor::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    return control_id == m_id && perform_action(context, value);
}

// The state is "anchor head scroll": byte offsets and pixels, checked again when restored.
std::string CodeEditor::get_state() const
{
    Selection const selection = m_session.selection();
    return std::to_string(selection.anchor) + " " + std::to_string(selection.head) + " "
        + std::to_string(std::lround(m_scroll));
}

void CodeEditor::set_state(std::string_view state)
{
    std::size_t values[3] = {};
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
    scroll_to(double(values[2]));
}

std::optional<TextReview> CodeEditor::text_review() const
{
    Selection const selection = m_session.selection();
    return TextReview { m_session.text(), selection.start(), selection.end() };
}

} // namespace vesk_ui::widget::code_editor
