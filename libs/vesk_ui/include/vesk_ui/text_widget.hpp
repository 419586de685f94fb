#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vesk_ui/click_counter.hpp"
#include "vesk_ui/editing/edit_session.hpp"
#include "vesk_ui/editing/selection_drag.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui {

struct CommandSurface;

/// What the code editor and the text input share: an edit session under a control id, a focus
/// flag of its own, an input method's composing text, and the input that works the same way in
/// both: keys and typing, clicks and drags, the middle button, composing, control actions.
///
/// The focus flag decides whether keys and text are taken. In the widget tree focus events set
/// it; a holder that passes events itself sets it with `set_focused`. UI thread only.
class TextWidget : public Widget {
public:
    TextWidget(TextWidget const&) = delete;
    TextWidget& operator=(TextWidget const&) = delete;
    ~TextWidget() override;

    std::string const& id() const { return m_id; }
    std::string const& text() const { return m_session.text(); }
    /// Replaces the text, as the widget's kind does it.
    virtual void set_text(std::string_view text) = 0;
    editing::Selection selection() const { return m_session.selection(); }
    editing::EditSession const& session() const { return m_session; }
    /// A locked widget shows its text, and the caret and selection move, but nothing typed or
    /// pasted changes it (others' edits still arrive).
    void set_locked(bool locked) { m_session.set_locked(locked); }
    /// The name assistive technology reads for the widget.
    void set_label(std::string label) { m_label = std::move(label); }

    bool is_focused() const { return m_focused; }
    void set_focused(bool focused);

    CursorShape cursor_shape(Point position) const override;
    std::optional<Rect> ime_cursor_rect() const override;
    bool accepts_text_input() const override { return m_focused; }
    std::optional<AccessNode> accessibility() const override;
    /// SetText replaces the text; Activate and Click focus the widget.
    bool perform_action(Context& context, ActionValue const& value) override;
    bool perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value) override;
    std::optional<TextReview> text_review() const override;
    bool is_focusable() const override { return true; }

protected:
    TextWidget(std::string id, std::string text);

    /// Where the caret goes for a press at `position` (a byte offset of the text).
    virtual std::size_t offset_at(Context& context, Point position) = 0;
    /// The caret as drawn, in window coordinates.
    virtual Rect caret_rect() const = 0;
    /// What the widget's editing commands may do.
    virtual CommandSurface command_surface() = 0;
    /// After input moved the caret or changed the text: bring the caret into view.
    virtual void after_input(Context& context, bool moved_vertically) = 0;
    /// A masked text: nothing of it leaves the widget.
    virtual bool conceals_text() const { return false; }
    /// The focus flag changed; overrides call this first.
    virtual void focus_changed(bool focused);

    bool on_pointer_press(Context& context, PointerPress const& event) override;
    bool on_pointer_move(Context& context, PointerMove const& event) override;
    bool on_pointer_release(Context& context, PointerRelease const& event) override;
    bool on_key_press(Context& context, KeyPress const& event) override;
    bool on_text_commit(Context& context, TextCommit const& event) override;
    bool on_preedit(Context& context, Preedit const& event) override;
    bool on_focus_in(Context& context) override;
    bool on_focus_out(Context& context) override;

    void take_focus(Context& context);
    /// Saved states are a few numbers separated by spaces; reading one that does not parse
    /// gives false and leaves `values` alone.
    static std::string write_state(std::span<std::size_t const> values);
    static bool read_state(std::string_view state, std::span<std::size_t> values);

    editing::EditSession m_session;
    /// What an input method is composing at the caret, not yet in the text.
    std::string m_preedit;
    std::size_t m_preedit_cursor = 0;

private:
    std::string m_id;
    std::string m_label;
    std::optional<editing::SelectionDrag> m_drag;
    ClickCounter m_clicks;
    bool m_focused = false;
};

} // namespace vesk_ui
