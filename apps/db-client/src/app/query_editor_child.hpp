#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "vesk_ui/widget.hpp"

namespace db_client::app {

/// The SQL editor of the Query tab, held by the workspace: it is given its rectangle, its events
/// and its focus by the workspace, and draws into the editor rectangle.
///
/// The text is the document's shared SQL text: the workspace refreshes it from the document each
/// frame (`set_text`) and writes it back after an event changed it (`take_changed`).
/// UI thread only.
class QueryEditorChild : public vesk_ui::Widget {
public:
    static constexpr double FONT_SIZE = 13.5;
    static constexpr double PADDING = 8;

    std::string const& text() const { return m_text; }
    /// Takes the text as it is in the document; no change is recorded.
    void set_text(std::string_view text);
    /// True once after input changed the text.
    bool take_changed() { return std::exchange(m_changed, false); }

    bool is_focused() const { return m_focused; }
    void set_focused(bool focused) { m_focused = focused; }

    /// The height all lines need, padding included.
    double content_height() const;
    /// The measured line height once text was laid out, else the font size × 1.25.
    double line_height() const;

    float wrap_width() const { return m_wrap_width; }
    void set_wrap_width(float width) { m_wrap_width = width; }
    void place(vesk_ui::Rect rect) { set_rect(rect); }
    void draw_embedded(vesk_ui::DrawContext& context);

    std::string_view type_name() const override { return "db_client::app::QueryEditorChild"; }
    vesk_ui::LayoutNode build_layout(vesk_ui::Context& context) override;
    void draw(vesk_ui::DrawContext& context) override { draw_embedded(context); }
    vesk_ui::CursorShape cursor_shape(vesk_ui::Point position) const override;
    std::optional<vesk_ui::Rect> ime_cursor_rect() const override;
    bool accepts_text_input() const override { return m_focused; }
    std::optional<vesk_ui::AccessNode> accessibility() const override;
    std::optional<vesk_ui::TextReview> text_review() const override;
    bool is_focusable() const override { return true; }

protected:
    bool on_key_press(vesk_ui::Context& context, vesk_ui::KeyPress const& key) override;
    bool on_text_commit(vesk_ui::Context& context, vesk_ui::TextCommit const& commit) override;

private:
    void insert(std::string_view text);
    std::size_t line_count() const;

    std::string m_text;
    float m_wrap_width = 1;
    double m_measured_line_height = 0;
    bool m_focused = true;
    bool m_changed = false;
};

} // namespace db_client::app
