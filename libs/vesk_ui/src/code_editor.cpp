/*
 * Implements a code-editing widget built around an editing session. Every edit the session applies
 * comes back through on_edit, which does four things: it shares local edits with a bound shared
 * document, updates the wrapped-row layout and the highlight cache, and recomputes the content
 * height. The layout is built lazily, on the first call that supplies a text renderer. For that
 * reason event handling, measuring, layout and hit-testing call ensure_layout first, and geometry
 * queries fall back while the layout is not ready. Remote changes are pulled from the binding
 * before each event and before the whole text is replaced, and the scroll offset is kept clamped
 * to the content height.
 */
#include "vesk_ui/code_editor.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text_commands.hpp"

namespace vesk_ui::widget::code_editor {

using namespace editing;

CodeEditor::CodeEditor(std::string id, Language language, std::string text)
    : TextWidget(std::move(id), clean_text(text, false))
    , m_language(language)
{
    // The listener is installed before any edit, so every later change to the session goes through
    // on_edit.
    m_session.set_listener([this](AppliedEdit const& edit, EditOrigin origin) { on_edit(edit, origin); });
    // The highlight cache is sized to the buffer's current line count; on_edit then keeps it in
    // step line by line.
    m_highlight.reset(m_session.buffer().line_count());
}

CodeEditor::~CodeEditor() = default;

void CodeEditor::set_font_size(double size)
{
    // The negated test also rejects NaN, which `size <= 0` would let through; an unchanged size
    // does no work.
    if (m_font_size == size || !(size > 0))
        return;
    m_font_size = size;
    // Dropping the stored renderer makes ensure_layout rebuild the line height and measurements at
    // the new size. Before the first layout there is nothing to rebuild.
    if (m_text) {
        TextRenderer const text = *m_text;
        m_text.reset();
        ensure_layout(text);
    }
}

void CodeEditor::set_text(std::string_view text)
{
    // Pending shared edits are pulled first, so the replacement is applied to the session's latest
    // contents.
    catch_up();
    m_session.replace_all(clean_text(text, false));
    scroll_caret_into_view();
}

void CodeEditor::set_selection(Selection selection)
{
    m_session.select(selection);
    // An explicit selection forgets the column that Up and Down were aiming at.
    m_preferred_x.reset();
    scroll_caret_into_view();
}

void CodeEditor::set_marked_range(std::optional<std::pair<std::size_t, std::size_t>> range) { m_marked = range; }

void CodeEditor::set_rect(Rect rect)
{
    Widget::set_rect(rect);
    rewrap();
}

std::optional<double> CodeEditor::measured_line_height() const
{
    // Returns nullopt until a renderer has been supplied, because m_line_height is only set in
    // ensure_layout.
    return m_layout.is_ready() ? std::optional(m_line_height) : std::nullopt;
}

// Reads and clears the flag in one step, so each change is reported to one caller once.
bool CodeEditor::take_changed() { return std::exchange(m_changed, false); }

std::span<HighlightSpan const> CodeEditor::highlight_spans(std::size_t line)
{
    // Only SQL is highlighted; a line past the end gets no spans instead of reaching the cache.
    if (m_language != Language::Sql || line >= m_session.buffer().line_count())
        return {};
    return m_highlight.spans(m_session.buffer(), line);
}

// ---- The shared document

void CodeEditor::bind_text(vesk_doc::Document& document, vesk_doc::ObjId text)
{
    // Binding again to the same document and text keeps the existing binding and its state;
    // anything else replaces it.
    if (!m_binding || !m_binding->binds(document, text))
        m_binding.emplace(document, text);
}

void CodeEditor::pull(vesk_doc::Document& document)
{
    // A pull for a document this editor is not bound to is ignored.
    if (!m_binding || !m_binding->binds(document))
        return;
    m_binding->pull(m_session);
    // Pulled edits can shrink the content, so the current scroll is clamped again.
    scroll_to(m_scroll);
}

void CodeEditor::catch_up()
{
    if (m_binding)
        m_binding->pull(m_session);
}

bool CodeEditor::needs_commit() const { return m_binding && m_binding->has_uncommitted_edits(); }

bool CodeEditor::handle_event(Context& context, Event const& event)
{
    // The layout and the shared text are brought up to date before the base class dispatches the
    // event, so handlers see the current rows.
    ensure_layout(context.text());
    catch_up();
    return Widget::handle_event(context, event);
}

// ---- Layout

void CodeEditor::on_edit(AppliedEdit const& edit, EditOrigin origin)
{
    // Only local edits are shared; edits of any other origin are not sent back to the binding.
    if (origin == EditOrigin::Local && m_binding)
        m_binding->share(m_session, edit);
    m_layout.on_edit(m_session.buffer(), edit);
    m_highlight.on_edit(edit.line, edit.old_lines, edit.new_lines);
    // The content height is rows times line height plus padding above and below, or 0 without a
    // layout. For example, 10 rows of 17 px give 170 plus twice PADDING_Y.
    m_content_height = m_layout.is_ready() ? double(m_layout.row_count()) * m_line_height + 2 * PADDING_Y : 0;
    // Any edit clears the flagged range, since its offsets may no longer fit the text.
    m_flagged.reset();
    m_changed = true;
}

void CodeEditor::ensure_layout(TextRenderer const& text)
{
    // Runs once per renderer; set_font_size clears m_text to force a rebuild.
    if (m_text)
        return;
    m_text = text;
    double const size = font_size_or_default();
    // Rounded up to whole pixels, for example 16.4 becomes 17, so row tops are multiples of an
    // integer height.
    m_line_height = std::ceil(text.line_metrics(size, Font::Code).height);
    // The measuring function captures the renderer and the size by value, so row measurements keep
    // the size this layout was built with.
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
    // A change in content height is recorded in m_changed for take_changed.
    if (height != m_content_height)
        m_changed = true;
    m_content_height = height;
    // A wider rect can mean fewer rows, so the scroll is clamped again.
    scroll_to(m_scroll);
}

Size CodeEditor::measure(Context& context, KnownSize known, AvailableSpace available)
{
    ensure_layout(context.text());
    // The width comes from the known width if there is one, then the available width, then the
    // current rect width.
    double const width = known.width.value_or(available.width.value_or(rect().width()));
    // Setting the rect rewraps the text, so the height returned below reflects the rows at this
    // width.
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

// The content height already includes the padding, so the limit is measured against the full rect
// height.
double CodeEditor::max_scroll() const { return std::max(0.0, m_content_height - rect().height()); }

void CodeEditor::scroll_to(double offset) { m_scroll = std::clamp(offset, 0.0, max_scroll()); }

void CodeEditor::scroll_caret_into_view()
{
    if (!m_layout.is_ready())
        return;
    // The caret row's top in content coordinates; the view scrolls just far enough to show the
    // whole row.
    double const top = double(m_layout.place_of(m_session.buffer(), m_session.selection().head).row) * m_line_height;
    // Example: with line height 20, a viewport of 100 and scroll 0, a caret on row 7 has top 140.
    // Its bottom at 160 is past 100, so the scroll becomes 60.
    if (top < m_scroll)
        scroll_to(top);
    else if (top + m_line_height > m_scroll + viewport_height())
        scroll_to(top + m_line_height - viewport_height());
}

std::size_t CodeEditor::offset_at(Context& context, Point position)
{
    ensure_layout(context.text());
    return offset_under(position);
}

std::size_t CodeEditor::offset_under(Point position) const
{
    // Without a layout, the caret's own offset is the only answer.
    if (!m_layout.is_ready())
        return m_session.selection().head;
    // Converts the point to content y by removing the rect top and the padding and adding the
    // scroll.
    double const y = position.y - rect().top - PADDING_Y + m_scroll;
    // Points above the text map to offset 0; points below the last row map to the end of the text.
    if (y < 0)
        return 0;
    // Example: y 45 with line height 20 falls on row 2.
    auto const row = std::size_t(y / m_line_height);
    if (row >= m_layout.row_count())
        return m_session.text().size();
    return m_layout.offset_in_row(m_session.buffer(), row, position.x - rect().left - PADDING_X);
}

Rect CodeEditor::caret_rect() const
{
    // Before layout there is no line height, so the caret is a 16 px bar at the text origin.
    if (!m_layout.is_ready())
        return { rect().left + PADDING_X, rect().top + PADDING_Y, rect().left + PADDING_X + CARET_WIDTH,
            rect().top + PADDING_Y + 16 };
    CaretPlace const place = m_layout.place_of(m_session.buffer(), m_session.selection().head);
    double x = rect().left + PADDING_X + place.x;
    // While composing, the caret sits inside the preedit text, moved right by the width of the
    // preedit before its cursor.
    if (!m_preedit.empty())
        x += m_text->measure(std::string_view(m_preedit).substr(0, m_preedit_cursor), font_size_or_default(), Font::Code).width;
    // The top is converted from content to screen coordinates by subtracting the scroll.
    double const top = rect().top + PADDING_Y + double(place.row) * m_line_height - m_scroll;
    return { x, top, x + CARET_WIDTH, top + m_line_height };
}

// ---- Saved state

// The state is "anchor head scroll": byte offsets and pixels, checked again when restored.
std::string CodeEditor::get_state() const
{
    // The scroll is rounded to whole pixels. For example, anchor 5, head 12 and scroll 40.6 are
    // written as 5, 12 and 41.
    std::size_t const values[] { selection().anchor, selection().head, std::size_t(std::lround(m_scroll)) };
    return write_state(values);
}

void CodeEditor::set_state(std::string_view state)
{
    std::size_t values[3] = {};
    // A state that does not read as three values leaves both the selection and the scroll
    // unchanged.
    if (!read_state(state, values))
        return;
    m_session.select({ values[0], values[1] }); // clamped to the text and its characters
    // scroll_to clamps a saved scroll that is larger than the current content allows.
    scroll_to(double(values[2]));
}

} // namespace vesk_ui::widget::code_editor
