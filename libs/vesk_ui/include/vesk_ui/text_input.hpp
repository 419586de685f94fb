#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vesk_ui/click_counter.hpp"
#include "vesk_ui/editing/edit_session.hpp"
#include "vesk_ui/editing/line_geometry.hpp"
#include "vesk_ui/editing/selection_drag.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui {
struct CommandSurface;
}

namespace vesk_ui::widget::text_input {

/// A single-line text field: caret and selection, typing, undo, clipboard, input methods, and
/// masking for secrets.
///
/// A masked input shows one bullet per character, and its text never leaves it except through
/// `text()`: not to the clipboard, not to the primary selection, not to assistive technology
/// (its node is protected and has no value), not through text review or saved state.
///
/// Enter, Tab, Escape, Up and Down are left to whoever holds the input. It can sit in the widget
/// tree or be held by another widget that places it, passes it events and sets its focus.
/// UI thread only.
class TextInput : public Widget {
public:
    static constexpr double FONT_SIZE = 13;
    static constexpr double PADDING_X = 8;
    static constexpr double CARET_WIDTH = 1.5;
    /// The character a masked input shows for each of its characters.
    static constexpr std::string_view MASK = "\u2022";

    explicit TextInput(std::string id, std::string initial_text = {});
    /// What a masked input shows for `text`: one MASK per character.
    static std::string masked_form(std::string_view text);
    TextInput(TextInput const&) = delete;
    TextInput& operator=(TextInput const&) = delete;
    ~TextInput() override;

    std::string const& id() const { return m_id; }
    std::string const& text() const { return m_session.text(); }
    /// Replaces the text (line breaks become spaces); the caret goes to its end and the undo
    /// history starts over.
    void set_text(std::string_view text);
    editing::Selection selection() const { return m_session.selection(); }
    void set_selection(editing::Selection selection);

    void set_masked(bool masked);
    bool is_masked() const { return m_masked; }
    /// The name assistive technology reads for the input.
    void set_label(std::string label) { m_label = std::move(label); }

    bool is_focused() const { return m_focused; }
    /// Focus from a holder: focus shows the caret; losing it drops the selection.
    void set_focused(bool focused);
    bool is_hovered() const { return m_hovered; }

    /// Lays the input out in `rect` (its box); needs no context.
    void place(Rect rect) { set_rect(rect); }

    std::string_view type_name() const override { return "vesk_ui::widget::text_input::TextInput"; }
    void draw(DrawContext& context) override;
    CursorShape cursor_shape(Point position) const override;
    std::optional<Rect> ime_cursor_rect() const override;
    bool accepts_text_input() const override { return m_focused; }
    std::optional<AccessNode> accessibility() const override;
    bool perform_action(Context& context, ActionValue const& value) override;
    bool perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value) override;
    std::string get_state() const override;
    void set_state(std::string_view state) override;
    std::optional<TextReview> text_review() const override;
    bool is_focusable() const override { return true; }

protected:
    bool on_pointer_move(Context& context, PointerMove const& event) override;
    bool on_pointer_press(Context& context, PointerPress const& event) override;
    bool on_pointer_release(Context& context, PointerRelease const& event) override;
    bool on_key_press(Context& context, KeyPress const& event) override;
    bool on_text_commit(Context& context, TextCommit const& event) override;
    bool on_preedit(Context& context, Preedit const& event) override;
    bool on_focus_in(Context& context) override;
    bool on_focus_out(Context& context) override;

private:
    class Painter;

    /// The text as drawn: itself, or a bullet per character.
    std::string shown_text() const;
    std::size_t shown_offset(std::size_t offset) const;
    std::size_t text_offset(std::size_t shown) const;
    editing::LineGeometry const& geometry(TextRenderer const& text);
    Rect text_area() const;
    Rect caret_rect() const;
    std::size_t offset_at(TextRenderer const& text, double x);
    void scroll_caret_into_view(TextRenderer const& text);
    CommandSurface command_surface() const;
    void take_focus(Context& context);

    std::string m_id;
    std::string m_label;
    editing::EditSession m_session;
    bool m_masked = false;
    bool m_focused = false;
    bool m_hovered = false;
    double m_scroll = 0;
    std::string m_preedit;
    std::size_t m_preedit_cursor = 0;
    std::optional<editing::SelectionDrag> m_drag;
    ClickCounter m_clicks;
    std::optional<editing::LineGeometry> m_geometry; // of the shown text, until it changes
};

} // namespace vesk_ui::widget::text_input

namespace vesk_ui {
using widget::text_input::TextInput;
}
