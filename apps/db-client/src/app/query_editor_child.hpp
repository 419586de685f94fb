#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql_statements.hpp"
#include "vesk_doc/document.hpp"
#include "vesk_ui/code_editor.hpp"
#include "vesk_ui/widget.hpp"

namespace db_client::app {

/// The SQL editor of the Query tab: the toolkit's code editor, held by the workspace, which
/// gives it its rectangle, its events and its focus. It wraps its lines at the width the layout
/// pass stored, and its text is the document's shared SQL text. UI thread only.
class QueryEditorChild : public vesk_ui::Widget {
public:
    static constexpr double FONT_SIZE = 13.5;

    QueryEditorChild();

    std::string const& text() const { return m_editor.text(); }
    /// Makes the text `text` as one step the editor's undo takes back.
    void replace_text(std::string_view text) { m_editor.set_text(text); }
    /// Binds the editor to the shared SQL text the document holds now and pulls what others
    /// changed.
    void bind(vesk_doc::Document& document);
    /// True once after the text or its height changed, by typing or by a pull.
    bool take_changed() { return m_editor.take_changed(); }

    vesk_ui::editing::Selection selection() const { return m_editor.selection(); }
    void set_selection(vesk_ui::editing::Selection selection) { m_editor.set_selection(selection); }
    /// While the workspace cannot be saved the text is shown but takes no edits.
    void set_locked(bool locked) { m_editor.set_locked(locked); }
    bool is_locked() const { return m_editor.session().is_locked(); }
    bool is_focused() const { return m_editor.is_focused(); }
    void set_focused(bool focused) { m_editor.set_focused(focused); }

    /// Marks the statement Run would take while the caret stands in one of several. The text is
    /// split again only when it or the dialect changed; a caret move only looks the caret up.
    void mark_statement_to_run(SqlDialect dialect);
    std::optional<std::pair<std::size_t, std::size_t>> marked_statement() const { return m_editor.marked_range(); }
    /// Underlines where a statement went wrong until the text changes.
    void flag(std::optional<std::pair<std::size_t, std::size_t>> range) { m_editor.set_flagged_range(range); }
    std::optional<std::pair<std::size_t, std::size_t>> flagged() const { return m_editor.flagged_range(); }

    /// The height all lines need, padding included.
    double content_height() const { return m_editor.content_height(); }
    /// The measured line height once text was laid out, else the font size × 1.25.
    double line_height() const;

    float wrap_width() const { return m_wrap_width; }
    void set_wrap_width(float width) { m_wrap_width = width; }
    void place(vesk_ui::Rect rect);
    void draw_embedded(vesk_ui::DrawContext& context);

    std::string_view type_name() const override { return "db_client::app::QueryEditorChild"; }
    vesk_ui::LayoutNode build_layout(vesk_ui::Context& context) override;
    /// Places the editor and lets it lay its text out, so its content height is known.
    void apply_layout(vesk_ui::Context& context, vesk_ui::Rect rect) override;
    void draw(vesk_ui::DrawContext& context) override { draw_embedded(context); }
    bool handle_event(vesk_ui::Context& context, vesk_ui::Event const& event) override;
    vesk_ui::CursorShape cursor_shape(vesk_ui::Point position) const override;
    std::optional<vesk_ui::Rect> ime_cursor_rect() const override { return m_editor.ime_cursor_rect(); }
    bool accepts_text_input() const override { return m_editor.accepts_text_input(); }
    std::optional<vesk_ui::AccessNode> accessibility() const override { return m_editor.accessibility(); }
    std::optional<vesk_ui::TextReview> text_review() const override { return m_editor.text_review(); }
    std::string get_state() const override { return m_editor.get_state(); }
    void set_state(std::string_view state) override { m_editor.set_state(state); }
    bool needs_commit() const override { return m_editor.needs_commit(); }
    bool is_focusable() const override { return true; }

private:
    /// The statements of the text as last split.
    struct SplitText {
        std::string text;
        SqlDialect dialect;
        std::vector<StatementRange> statements;
    };

    vesk_ui::CodeEditor m_editor;
    std::optional<SplitText> m_split;
    float m_wrap_width = 1;
};

} // namespace db_client::app
