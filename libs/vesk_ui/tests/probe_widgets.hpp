/*
 * Test widgets for event routing. Pad is a focusable leaf that writes a line for each event into a
 * shared log, and can be shown as a layer or raise an invocation. Row is a root that splits its
 * width evenly among its children and logs the keys and semantic actions that reach it. Both
 * append to one vector owned by the test, so the log records the order in which the host delivers
 * events across widgets.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vesk_ui/widget.hpp"

namespace vesk_ui::probe {

/// A focusable leaf that logs the events it receives and consumes those `consumes` accepts.
class Pad : public Widget {
public:
    // The log is not owned and is written on every event, so it must be non-null and outlive the
    // pad.
    explicit Pad(std::string name, std::vector<std::string>* log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }

    std::string_view type_name() const override { return "probe::Pad"; }
    bool is_focusable() const override { return true; }
    // Takes text only while focused, so the host's text-input answer follows focus.
    bool accepts_text_input() const override { return m_focused; }
    // A 1×16 caret at the pad's top-left corner.
    std::optional<Rect> ime_cursor_rect() const override { return Rect { rect().left, rect().top, rect().left + 1, rect().top + 16 }; }
    // Returns the pending invocation and clears it, so each one is handed out once.
    std::optional<ControlInvocation> take_control_invocation() override { return std::exchange(m_raised, std::nullopt); }
    std::optional<Layer> layer() const override { return shown_as; }
    // Clearing shown_as makes the next layer() report no layer.
    void dismiss_layer(Context&) override
    {
        note("dismissed");
        shown_as.reset();
    }

    // When false, keys are logged but not consumed, so they bubble to the parent.
    bool consume_keys = true;
    /// Set to show the pad as a layer over the window.
    std::optional<Layer> shown_as;
    std::optional<ControlInvocation> m_raised;

protected:
    bool on_pointer_press(Context& context, PointerPress const& e) override
    {
        note("press " + std::to_string(int(e.position.x)) + "," + std::to_string(int(e.position.y)));
        // A press takes focus, which is why a click logs "press" before "focus in".
        context.set_focus(*this);
        return true;
    }
    bool on_wheel(Context&, Wheel const& e) override
    {
        note("wheel " + std::to_string(e.delta_x) + " " + std::to_string(e.delta_y));
        return true;
    }
    bool on_key_press(Context&, KeyPress const& e) override
    {
        // Format: the key as its enum number, the text in quotes, " ctrl" when Control is held,
        // and " char x" when a character is set. Typing a gives "key 1 'a' char a".
        note("key " + std::to_string(int(e.key)) + " '" + e.text + "'" + (e.modifiers.control ? " ctrl" : "")
            + (e.character ? " char " + std::string(1, char(e.character)) : ""));
        return consume_keys;
    }
    bool on_text_commit(Context&, TextCommit const& e) override
    {
        note("commit " + e.text);
        return true;
    }
    bool on_preedit(Context&, Preedit const& e) override
    {
        note("preedit " + e.text);
        return true;
    }
    bool on_focus_in(Context&) override
    {
        m_focused = true;
        note("focus in");
        return true;
    }
    bool on_focus_out(Context&) override
    {
        m_focused = false;
        note("focus out");
        return true;
    }

private:
    void note(std::string const& what) { m_log->push_back(m_name + ": " + what); }

    std::string m_name;
    std::vector<std::string>* m_log;
    bool m_focused = false;
};

/// A root that lays its children out side by side and logs what reaches it.
class Row : public Widget {
public:
    explicit Row(std::vector<std::string>* log) : m_log(log) { }

    std::string_view type_name() const override { return "probe::Row"; }
    std::vector<Widget*> children() override
    {
        std::vector<Widget*> kids;
        for (auto& kid : m_kids)
            kids.push_back(kid.get());
        return kids;
    }
    void apply_layout(Context& context, Rect rect) override
    {
        set_rect(rect);
        // Dividing by at least 1 avoids a division by zero with no children. With two children in
        // 400, each gets 200: 0..200 and 200..400.
        double const width = rect.width() / double(std::max<std::size_t>(m_kids.size(), 1));
        for (std::size_t index = 0; index < m_kids.size(); ++index)
            m_kids[index]->apply_layout(
                context, { rect.left + width * double(index), rect.top, rect.left + width * double(index + 1), rect.bottom });
    }
    bool perform_semantic_action(Context& context, std::string_view id, ActionValue const& value) override
    {
        m_log->push_back("root: action " + std::string(id) + " " + std::to_string(int(value.kind)));
        // Logs every action with its kind as a number. "known" is accepted; any other id goes to
        // the base class.
        return id == "known" || Widget::perform_semantic_action(context, id, value);
    }

    std::vector<std::unique_ptr<Widget>> m_kids;

protected:
    bool on_key_press(Context&, KeyPress const& e) override
    {
        m_log->push_back("root: key " + std::to_string(int(e.key)));
        // Logs and returns false, so the root never consumes a key.
        return false;
    }

private:
    std::vector<std::string>* m_log;
};

} // namespace vesk_ui::probe
