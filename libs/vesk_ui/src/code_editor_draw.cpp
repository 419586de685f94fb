// The code editor's drawing: the visible rows only, each as a few coloured runs.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "vesk_ui/code_editor.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui::widget::code_editor {

using namespace editing;

namespace {

// A byte range [start, end) within one line, drawn in one colour.
struct Segment {
    std::size_t start = 0;
    std::size_t end = 0;
    Color color;
};

// Identifiers, punctuation and other tokens fall through to the plain text colour.
Color token_color(Theme const& theme, TokenKind kind)
{
    Colors const& colors = theme.colors;
    switch (kind) {
    case TokenKind::Keyword: return colors.accent;
    case TokenKind::QuotedIdentifier: return colors.kind_c;
    case TokenKind::String: return colors.kind_b;
    case TokenKind::Number:
    case TokenKind::Parameter: return colors.kind_a;
    case TokenKind::Comment: return colors.muted;
    case TokenKind::Operator: return colors.kind_d;
    case TokenKind::Identifier:
    case TokenKind::Punctuation:
    case TokenKind::Other: break;
    }
    return colors.text;
}

// True for text made only of spaces and tabs, and for empty text, so directly adjacent tokens of
// one colour also merge.
bool is_blank(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Tokens of one colour separated only by blanks are drawn as one run.
std::vector<Segment> colour_segments(std::string_view line, std::span<HighlightSpan const> spans, std::size_t from,
    std::size_t to, Theme const& theme)
{
    std::vector<Segment> segments;
    for (HighlightSpan const& span : spans) {
        // Each span is clipped to [from, to), and spans left empty are skipped. For example, span
        // 4..10 with from 6 and to 8 becomes 6..8.
        std::size_t const start = std::max<std::size_t>(span.start, from);
        std::size_t const end = std::min<std::size_t>(span.end, to);
        if (start >= end)
            continue;
        Color const color = token_color(theme, span.kind);
        // Example: keywords at 0..6 and 7..11 with a space between become one run 0..11, and the
        // blank is drawn in that colour.
        if (!segments.empty() && segments.back().color == color
            && is_blank(line.substr(segments.back().end, start - segments.back().end))) {
            segments.back().end = end;
            continue;
        }
        segments.push_back({ start, end, color });
    }
    return segments;
}

} // namespace

/// Draws one frame of the editor into its rectangle.
class CodeEditor::Painter {
public:
    // m_origin is where content (0, 0) lands on screen: inside the padding and shifted up by the
    // scroll, so rows are placed by index alone. m_text_offset centres the font's line inside the
    // rounded-up row height.
    Painter(CodeEditor& editor, DrawContext& context)
        : m_editor(editor)
        , m_context(context)
        , m_size(editor.font_size_or_default())
        , m_origin { editor.rect().left + PADDING_X, editor.rect().top + PADDING_Y - editor.m_scroll }
        , m_text_offset((editor.m_line_height - context.text.line_metrics(m_size, Font::Code).height) / 2)
    {
    }

    void paint()
    {
        CodeEditor& editor = m_editor;
        auto const rows = editor.m_layout.row_count();
        // Only rows overlapping the rect are drawn. For example, scroll 45, line height 20 and
        // height 100 give first row 2 and last 8 (exclusive), and the clip trims the partial rows.
        auto const first = std::size_t(std::max(0.0, std::floor(editor.m_scroll / editor.m_line_height)));
        auto const last = std::min(rows, std::size_t(std::ceil((editor.m_scroll + editor.rect().height()) / editor.m_line_height)));
        m_context.scene.push_clip(editor.rect());
        for (std::size_t row = first; row < last; ++row)
            paint_row(row);
        // The caret is drawn after all rows so it sits above the text, and only while focused.
        if (editor.is_focused())
            m_context.scene.fill_rect(editor.caret_rect(), m_context.theme.colors.text);
        m_context.scene.pop_layer();
    }

private:
    double row_top(std::size_t row) const { return m_origin.y + double(row) * m_editor.m_line_height; }

    void paint_row(std::size_t visual_row)
    {
        // Backgrounds come first (marked range, selection, then flag) and text after, so the text
        // stays on top.
        RowSpan const row = m_editor.m_layout.row(visual_row);
        paint_selection(row, row_top(visual_row));
        if (auto const flagged = m_editor.m_flagged)
            paint_flag(row, row_top(visual_row), flagged->first, flagged->second);
        CaretPlace const caret = m_editor.m_layout.place_of(m_editor.m_session.buffer(), m_editor.selection().head);
        // Rows without composing text are drawn whole. The caret's row is split at the caret: text
        // after it is shifted right by the preedit width, and the preedit fills the gap.
        if (m_editor.m_preedit.empty() || caret.row != visual_row) {
            paint_tokens(row, row.start, row.end, 0, visual_row);
            return;
        }
        // The caret's byte offset within its line, which is the unit paint_tokens and the row span
        // use.
        std::size_t const at = m_editor.selection().head - m_editor.m_session.buffer().line_start(row.line);
        double const width = m_context.text.measure(m_editor.m_preedit, m_size, Font::Code).width;
        paint_tokens(row, row.start, at, 0, visual_row);
        paint_tokens(row, at, row.end, width, visual_row);
        paint_preedit(m_origin.x + caret.x, row_top(visual_row), width);
    }

    // from and to are byte offsets within the row's line, and shift moves the whole range right by
    // that many pixels.
    void paint_tokens(RowSpan const& row, std::size_t from, std::size_t to, double shift, std::size_t visual_row)
    {
        std::string_view const line = m_editor.m_session.buffer().line(row.line);
        std::vector<Segment> segments;
        // Without highlighting, the range is one plain-coloured run, and an empty range draws
        // nothing.
        if (m_editor.m_language == Language::Sql)
            segments = colour_segments(line, m_editor.highlight_spans(row.line), from, to, m_context.theme);
        else if (from < to)
            segments.push_back({ from, to, m_context.theme.colors.text });
        double const top = row_top(visual_row) + m_text_offset;
        for (Segment const& segment : segments) {
            // Each run starts at the layout's x for its first byte, so wrapped rows start again at
            // the left edge.
            double const x = m_origin.x + m_editor.m_layout.x_in_row(row, segment.start) + shift;
            m_context.text.draw_text(m_context.scene, line.substr(segment.start, segment.end - segment.start), m_size,
                segment.color, { x, top }, std::nullopt, Font::Code);
        }
    }

    void paint_preedit(double x, double top, double width)
    {
        Color const ink = m_context.theme.colors.text;
        m_context.text.draw_text(m_context.scene, m_editor.m_preedit, m_size, ink, { x, top + m_text_offset },
            std::nullopt, Font::Code);
        // The preedit is underlined 2 px above the row bottom, across its measured width.
        double const underline = top + m_editor.m_line_height - 2;
        m_context.scene.line({ x, underline }, { x + width, underline }, 1, ink);
    }

    // The marked range under the selection, then the selected part of the row.
    void paint_selection(RowSpan const& row, double top)
    {
        if (auto const marked = m_editor.m_marked)
            paint_span(row, top, marked->first, marked->second, surface::marked(m_context.theme));
        Selection const selection = m_editor.selection();
        if (selection.is_empty())
            return;
        // Without focus the selection is drawn halfway between the selection colour and the
        // surface colour.
        Color const fill = m_editor.is_focused() ? m_context.theme.colors.selected
                                              : paint::mix(m_context.theme.colors.selected, m_context.theme.colors.surface, 0.5);
        paint_span(row, top, selection.start(), selection.end(), fill);
    }

    // The part of a row within [start, end); a line break within shows as a short tail after the text.
    void paint_span(RowSpan const& row, double top, std::size_t start, std::size_t end, Color fill)
    {
        if (auto const span = span_in_row(row, start, end))
            m_context.scene.fill_rect({ span->first, top, span->second, top + m_editor.m_line_height }, fill);
    }

    // A zigzag under the part of a row within [start, end), at least a character wide so that
    // a range at the end of the text still shows.
    void paint_flag(RowSpan const& row, double top, std::size_t start, std::size_t end)
    {
        // Raising end to start + 1 lets an empty range still find the row it sits on.
        auto span = span_in_row(row, start, std::max(end, start + 1));
        if (!span)
            return;
        double const advance = m_context.text.monospace_advance(m_size);
        // The zigzag is at least one monospace character wide.
        span->second = std::max(span->second, span->first + advance);
        double const bottom = top + m_editor.m_line_height - 1;
        double constexpr STEP = 2;
        std::vector<Point> points;
        // Points are 2 px apart, alternating between the bottom and 2 px above it. For example, a
        // 10 px span gives 6 points.
        for (double x = span->first; x <= span->second; x += STEP)
            points.push_back({ x, points.size() % 2 == 0 ? bottom : bottom - STEP });
        // A path needs at least two points to draw a segment.
        if (points.size() > 1)
            m_context.scene.stroke_path(std::move(points), 1, m_context.theme.colors.error);
    }

    std::optional<std::pair<double, double>> span_in_row(RowSpan const& row, std::size_t start, std::size_t end) const
    {
        std::size_t const line_start = m_editor.m_session.buffer().line_start(row.line);
        std::size_t const row_start = line_start + row.start;
        std::size_t const row_end = line_start + row.end;
        bool const ends_line = row.end == m_editor.m_layout.geometry(row.line).length;
        // A range that runs past the end of a line's last row covers the line break, so it still
        // shows even when it has no text on this row.
        bool const takes_break = ends_line && start <= row_end && end > row_end;
        std::size_t const from = std::max(start, row_start);
        std::size_t const to = std::min(end, row_end);
        // Returns nothing when the range misses the row, or only touches it without covering the
        // break.
        if (from > to || (from == to && !takes_break))
            return std::nullopt;
        double const left = m_origin.x + m_editor.m_layout.x_in_row(row, from - line_start);
        double right = m_origin.x + m_editor.m_layout.x_in_row(row, to - line_start);
        // The covered line break is drawn as half a character of extra width. For example, a range
        // 105..120 on a 10-byte line starting at 100 fills to the line end plus that tail.
        if (takes_break)
            right += m_context.text.monospace_advance(m_size) / 2;
        return std::pair { left, right };
    }

    CodeEditor& m_editor;
    DrawContext& m_context;
    double m_size;
    Point m_origin;
    double m_text_offset;
};

void CodeEditor::draw(DrawContext& context)
{
    // The layout is ensured even for an empty rect, so measuring and hit-testing can rely on it
    // afterwards.
    ensure_layout(context.text);
    if (rect().is_empty())
        return;
    Painter(*this, context).paint();
}

void CodeEditor::draw_embedded(DrawContext& context, Rect rect)
{
    // The rect is set only when it differs, because set_rect rewraps the text.
    if (rect != this->rect())
        set_rect(rect);
    draw(context);
}

} // namespace vesk_ui::widget::code_editor
