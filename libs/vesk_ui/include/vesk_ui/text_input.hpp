#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vesk_ui/editing/line_geometry.hpp"
#include "vesk_ui/text_widget.hpp"

namespace vesk_ui::widget::text_input {

/// A single-line text field: caret and selection, typing, undo, clipboard, input methods, and
/// masking for secrets.
///
/// A masked input shows one bullet per character, and its text never leaves it except through
/// `text()`: not to the clipboard, not to the primary selection, not to assistive technology
/// (its node is protected and has no value), not through text review or saved state.
///
/// Enter, Tab, Escape, Up and Down are left to whoever holds the input. It can sit in the widget
/// tree or be held by another widget that places it, passes it events and sets its focus;
/// losing the focus drops the selection. UI thread only.
class TextInput : public TextWidget {
public:
    static constexpr double FONT_SIZE = 13;
    static constexpr double PADDING_X = 8;
    static constexpr double CARET_WIDTH = 1.5;
    /// The character a masked input shows for each of its characters.
    static constexpr std::string_view MASK = "\u2022";

    explicit TextInput(std::string id, std::string initial_text = {});
    ~TextInput() override;
    /// What a masked input shows for `text`: one MASK per character.
    static std::string masked_form(std::string_view text);

    /// Replaces the text (line breaks become spaces); the caret goes to its end and the undo
    /// history starts over.
    void set_text(std::string_view text) override;
    void set_selection(editing::Selection selection);

    void set_masked(bool masked);
    bool is_masked() const { return m_masked; }
    bool is_hovered() const { return m_hovered; }

    /// Lays the input out in `rect` (its box); needs no context.
    void place(Rect rect) { set_rect(rect); }

    std::string_view type_name() const override { return "vesk_ui::widget::text_input::TextInput"; }
    void draw(DrawContext& context) override;
    /// "anchor head", or nothing for a masked input: offsets would tell a secret's length.
    std::string get_state() const override;
    void set_state(std::string_view state) override;

protected:
    std::size_t offset_at(Context& context, Point position) override;
    Rect caret_rect() const override;
    CommandSurface command_surface() override;
    void after_input(Context& context, bool moved_vertically) override;
    bool conceals_text() const override { return m_masked; }
    void focus_changed(bool focused) override;
    bool on_pointer_move(Context& context, PointerMove const& event) override;

private:
    class Painter;

    /// The text as drawn: itself, or a bullet per character.
    std::string shown_text() const;
    std::size_t shown_offset(std::size_t offset) const;
    std::size_t text_offset(std::size_t shown) const;
    editing::LineGeometry const& geometry(TextRenderer const& text);
    Rect text_area() const;

    bool m_masked = false;
    bool m_hovered = false;
    double m_scroll = 0;
    std::optional<editing::LineGeometry> m_geometry; // of the shown text, until it changes
};

} // namespace vesk_ui::widget::text_input

namespace vesk_ui {
using widget::text_input::TextInput;
}
