#include "query_editor_child.hpp"

#include <algorithm>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"

namespace db_client::app {

using namespace vesk_ui;

// Until the toolkit's code editor is available this holds the text itself: it draws the lines
// and takes typed text at the end, enough to write and run a query.

void QueryEditorChild::set_text(std::string_view text) { m_text = text; }

double QueryEditorChild::content_height() const { return double(line_count()) * line_height() + 2 * 6; }

double QueryEditorChild::line_height() const
{
    return m_measured_line_height > 0 ? m_measured_line_height : FONT_SIZE * 1.25;
}

std::size_t QueryEditorChild::line_count() const { return std::size_t(std::ranges::count(m_text, '\n')) + 1; }

LayoutNode QueryEditorChild::build_layout(Context&)
{
    return { Dimension::fixed(double(m_wrap_width)), Dimension::automatic() };
}

void QueryEditorChild::draw_embedded(DrawContext& context)
{
    Rect const area = rect();
    if (area.is_empty())
        return;
    m_measured_line_height = context.text.line_metrics(FONT_SIZE, Font::Code).height;
    context.scene.fill_rounded_rect(area, 6, context.theme.colors.surface);
    context.scene.stroke_rounded_rect(
        area, 6, 1, m_focused ? paint::with_alpha(context.theme.colors.accent, 160) : surface::edge_outline(context.theme));
    context.scene.push_clip(area, 6);
    double y = area.top + 6;
    std::size_t start = 0;
    double caret_x = area.left + PADDING;
    while (start <= m_text.size() && y < area.bottom) {
        std::size_t const end = std::min(m_text.find('\n', start), m_text.size());
        std::string_view const line = std::string_view(m_text).substr(start, end - start);
        TextSize const drawn = context.text.draw_text(context.scene, line, FONT_SIZE, context.theme.colors.text,
            { area.left + PADDING, y }, area.width() - 2 * PADDING, Font::Code);
        caret_x = area.left + PADDING + drawn.width;
        start = end + 1;
        if (end == m_text.size())
            break;
        y += line_height();
    }
    if (m_focused)
        context.scene.fill_rect({ caret_x, y, caret_x + 1.5, y + line_height() }, context.theme.colors.accent);
    context.scene.pop_layer();
}

CursorShape QueryEditorChild::cursor_shape(Point position) const
{
    return rect().contains(position) ? CursorShape::Text : CursorShape::Default;
}

std::optional<Rect> QueryEditorChild::ime_cursor_rect() const
{
    if (!m_focused)
        return std::nullopt;
    return Rect { rect().left + PADDING, rect().top, rect().left + PADDING + 1, rect().top + line_height() };
}

std::optional<AccessNode> QueryEditorChild::accessibility() const
{
    AccessNode node;
    node.id = "sql-editor";
    node.role = AccessRole::TextInput;
    node.label = "SQL query";
    node.value = m_text;
    node.rect = rect();
    node.states.focusable = true;
    node.states.focused = m_focused;
    return node;
}

std::optional<TextReview> QueryEditorChild::text_review() const
{
    return TextReview { m_text, m_text.size(), m_text.size() };
}

bool QueryEditorChild::on_key_press(Context& context, KeyPress const& key)
{
    if (!m_focused || key.modifiers.control || key.modifiers.super || key.modifiers.alt)
        return false;
    switch (key.key) {
    case Key::Enter:
        insert("\n");
        break;
    case Key::Backspace: {
        if (m_text.empty())
            return true;
        std::size_t cut = m_text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(m_text[cut]) & 0xC0) == 0x80)
            --cut;
        m_text.erase(cut);
        m_changed = true;
        break;
    }
    default:
        if (key.text.empty())
            return false;
        insert(key.text);
    }
    context.request_layout();
    return true;
}

bool QueryEditorChild::on_text_commit(Context& context, TextCommit const& commit)
{
    if (!m_focused)
        return false;
    insert(commit.text);
    context.request_layout();
    return true;
}

void QueryEditorChild::insert(std::string_view text)
{
    m_text += text;
    m_changed = true;
}

} // namespace db_client::app
