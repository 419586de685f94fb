#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vesk_ui/doc/text_binding.hpp"
#include "vesk_ui/editing/highlight_cache.hpp"
#include "vesk_ui/editing/motion.hpp"
#include "vesk_ui/editing/text_layout.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/text_widget.hpp"

namespace vesk_ui::widget::code_editor {

enum class Language : std::uint8_t { PlainText, Sql };

/// A multi-line code editor: UTF-8 text with a caret and selection, typing, undo, clipboard,
/// input methods, soft wrap at its width, vertical scrolling and SQL highlighting, optionally
/// bound to a text object of a shared document.
///
/// How it works:
///   1. the text, selection and undo history live in an `EditSession`; every edit is passed on
///      to the layout (rows of soft-wrapped lines), the highlighting (which redoes only the lines
///      it touched) and, when bound, the shared document;
///   2. keys become editing commands run on the session; Up, Down and the page keys are
///      answered from the layout;
///   3. drawing walks the visible rows only: selection, coloured tokens, preedit, caret.
/// The editor lays out with the text renderer of the first context it is given (an event, a
/// layout pass or a draw), so sizes are known only from then on.
///
/// It can sit in the widget tree, or be held by another widget that passes it events, sets its
/// focus and draws it into a rectangle. UI thread only.
class CodeEditor : public TextWidget {
public:
    static constexpr double DEFAULT_FONT_SIZE = 13;
    static constexpr double PADDING_X = 8;
    static constexpr double PADDING_Y = 6;
    static constexpr double CARET_WIDTH = 1.5;
    static constexpr int WHEEL_LINES = 3;

    /// A local editor holding `text` until it is bound to a shared text.
    explicit CodeEditor(std::string id, Language language = Language::Sql, std::string text = {});
    ~CodeEditor() override;

    Language language() const { return m_language; }
    /// The text size in logical pixels; unset until set (the editor then uses DEFAULT_FONT_SIZE).
    std::optional<double> font_size() const { return m_font_size; }
    void set_font_size(double size);

    /// Replaces the text by editing only what differs, as one undoable step.
    void set_text(std::string_view text) override;
    void set_selection(editing::Selection selection);
    /// A byte range drawn on a soft ground under its text (for instance what a command would
    /// take); none clears it.
    void set_marked_range(std::optional<std::pair<std::size_t, std::size_t>> range);
    std::optional<std::pair<std::size_t, std::size_t>> marked_range() const { return m_marked; }
    /// A byte range underlined as wrong (for instance where a server placed an error). Any edit
    /// clears it, as the range would no longer point at what it named.
    void set_flagged_range(std::optional<std::pair<std::size_t, std::size_t>> range) { m_flagged = range; }
    std::optional<std::pair<std::size_t, std::size_t>> flagged_range() const { return m_flagged; }

    /// Places the editor; its lines wrap at the rectangle's width less the padding.
    void set_rect(Rect rect);
    /// The height all rows need, padding included (0 before the first layout).
    double content_height() const { return m_content_height; }
    /// The height of one row, once text has been laid out.
    std::optional<double> measured_line_height() const;
    double scroll_offset() const { return m_scroll; }
    /// True once after the text or the content height changed (local or pulled edits).
    bool take_changed();

    /// Binds the editor to a text object of a shared document (once bound, later calls with the
    /// same object do nothing): from then on local edits are spliced into it, and `pull` brings
    /// in what others changed. The document must outlive the binding, or be unbound first.
    void bind_text(vesk_doc::Document& document, vesk_doc::ObjId text);
    /// Brings the bound text's changes into the editor; the caret and selection keep to the
    /// characters they were on. Does nothing unless bound to `document`.
    void pull(vesk_doc::Document& document);
    void unbind() { m_binding.reset(); }
    bool is_bound() const { return m_binding.has_value(); }

    /// Places the editor in `rect` and draws it there.
    void draw_embedded(DrawContext& context, Rect rect);

    /// The highlighting tokens of a line (empty for plain text).
    std::span<editing::HighlightSpan const> highlight_spans(std::size_t line);

    std::string_view type_name() const override { return "vesk_ui::widget::code_editor::CodeEditor"; }
    bool handle_event(Context& context, Event const& event) override;
    Size measure(Context& context, KnownSize known, AvailableSpace available) override;
    void apply_layout(Context& context, Rect rect) override;
    void draw(DrawContext& context) override;
    /// "anchor head scroll"
    std::string get_state() const override;
    void set_state(std::string_view state) override;
    bool needs_commit() const override;

protected:
    std::size_t offset_at(Context& context, Point position) override;
    Rect caret_rect() const override;
    CommandSurface command_surface() override;
    void after_input(Context& context, bool moved_vertically) override;
    bool on_wheel(Context& context, Wheel const& event) override;

private:
    class Painter;

    void on_edit(editing::AppliedEdit const& edit, editing::EditOrigin origin);
    /// Catches up with the bound document before a local edit.
    void catch_up();
    void ensure_layout(TextRenderer const& text);
    void rewrap();
    double font_size_or_default() const { return m_font_size.value_or(DEFAULT_FONT_SIZE); }
    double viewport_height() const;
    double max_scroll() const;
    void scroll_to(double offset);
    void scroll_caret_into_view();
    std::size_t offset_under(Point position) const;
    std::size_t vertical_target(editing::Motion motion, std::size_t head);

    Language m_language;
    std::optional<double> m_font_size;
    std::optional<std::pair<std::size_t, std::size_t>> m_marked;
    std::optional<std::pair<std::size_t, std::size_t>> m_flagged;
    editing::TextLayout m_layout;
    editing::HighlightCache m_highlight;
    std::optional<TextRenderer> m_text;
    std::optional<doc::TextBinding> m_binding;
    double m_line_height = 0;
    double m_content_height = 0;
    double m_scroll = 0;
    std::optional<double> m_preferred_x;
    bool m_changed = false;
};

} // namespace vesk_ui::widget::code_editor

namespace vesk_ui {
using widget::code_editor::CodeEditor;
}
