/*
 * Wraps the toolkit's SQL code editor for the Query tab. Layout, events, drawing and accessibility
 * go straight to the editor, and its rectangle is kept in step with this widget's own. Binding
 * attaches the editor to the document's shared text and then pulls changes. Marking the statement
 * to run reuses a cached split of the text until the text or the dialect differs.
 */
#include "query_editor_child.hpp"

#include "editor_text.hpp"
#include "run_pick.hpp"

namespace db_client::app {

using namespace vesk_ui;

QueryEditorChild::QueryEditorChild()
    : m_editor("sql-editor", widget::code_editor::Language::Sql)
{
    // The editor starts focused, at the fixed font size, labelled for accessibility.
    m_editor.set_font_size(FONT_SIZE);
    m_editor.set_label("SQL query");
    m_editor.set_focused(true);
}

void QueryEditorChild::bind(vesk_doc::Document& document)
{
    // Copies that started apart each made a shared text; once their changes merge, the document
    // holds one of them, and every copy must edit that one or their texts never meet again.
    m_editor.bind_text(document, ensure_editor_text(document));
    m_editor.pull(document);
}

// Before any text has been laid out, the height falls back to 13.5 × 1.25 = 16.875.
double QueryEditorChild::line_height() const { return m_editor.measured_line_height().value_or(FONT_SIZE * 1.25); }

void QueryEditorChild::place(Rect rect)
{
    set_rect(rect);
    // Both rectangles are set, so this widget's hit test in `cursor_shape` and the editor's
    // drawing use the same area.
    m_editor.set_rect(rect);
}

void QueryEditorChild::draw_embedded(DrawContext& context)
{
    if (!rect().is_empty())
        m_editor.draw_embedded(context, rect());
}

LayoutNode QueryEditorChild::build_layout(Context&)
{
    // The width is the stored wrap width, which stays 1 until `set_wrap_width` is called. The
    // height is left to the layout.
    return { Dimension::fixed(double(m_wrap_width)), Dimension::automatic() };
}

void QueryEditorChild::apply_layout(Context& context, Rect rect)
{
    set_rect(rect);
    m_editor.apply_layout(context, rect);
}

bool QueryEditorChild::handle_event(Context& context, Event const& event) { return m_editor.handle_event(context, event); }

CursorShape QueryEditorChild::cursor_shape(Point position) const
{
    return rect().contains(position) ? m_editor.cursor_shape(position) : CursorShape::Default;
}

void QueryEditorChild::mark_statement_to_run(SqlDialect dialect)
{
    std::string const& text = m_editor.text();
    // The cached split holds a copy of the text, so any edit, or a switch of dialect, forces a new
    // split. A caret move alone does not.
    if (!m_split || m_split->dialect != dialect || m_split->text != text)
        m_split = SplitText { text, dialect, split_statements(text, dialect) };
    auto const selection = m_editor.selection();
    // The mark follows the current selection's anchor and head within the cached statements.
    m_editor.set_marked_range(statement_to_mark(m_split->statements, text, selection.anchor, selection.head));
}

} // namespace db_client::app
