#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vesk_ui/access.hpp"
#include "vesk_ui/event.hpp"
#include "vesk_ui/geometry.hpp"
#include "vesk_ui/layout.hpp"
#include "vesk_ui/typed_action.hpp"

namespace vesk_ui::appearance {
enum class ThemeChoice : std::uint8_t;
}

namespace vesk_ui {

class Host;
class Scene;
class TextRenderer;
struct Theme;

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

enum class CursorShape : std::uint8_t {
    Default,
    Pointer, ///< a hand over something clickable
    Text,
    ResizeVertical,
    ResizeHorizontal,
    Move,
    NotAllowed,
    Wait,
};

/// How a widget shown over the window (a menu, a dialog, the palette) takes input while open.
enum class LayerKind : std::uint8_t {
    /// Dialogs, cards and the palette: every event is theirs until they close themselves.
    Modal,
    /// Menus: a press outside the layer's area closes it and goes no further.
    Light,
};

struct Layer {
    LayerKind kind = LayerKind::Modal;
    /// What the layer shows; a press outside it closes a light layer.
    Rect area;
};

/// The text of a text-holding widget with its selection, as byte offsets.
struct TextReview {
    std::string text;
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
};

/// What the toolkit offers a widget while it syncs, lays out or handles input. UI thread only;
/// valid only during the call it is passed to.
class Context {
public:
    explicit Context(Host& host) : m_host(host) { }

    TimePoint now() const;
    /// Device pixels per logical pixel of the window.
    double scale_factor() const;
    Size window_size() const;
    TextRenderer const& text() const;
    Theme const& theme() const;

    /// Keyboard focus: keys and text go to the focused widget first, then to its ancestors.
    void set_focus(Widget& widget);
    void clear_focus();
    bool is_focused(Widget const& widget) const;
    /// True for the focused widget and each of its ancestors.
    bool is_on_focus_path(Widget const& widget) const;

    void request_frame();
    void request_layout();
    /// Asks for the window to close, as its close button would (Control+Q).
    void request_close();

    std::string clipboard_text() const;
    void set_clipboard_text(std::string const& text);
    /// The primary selection where the platform has one (X11); "" and a no-op elsewhere.
    std::string primary_selection_text() const;
    void set_primary_selection(std::string const& text);

    /// The user's theme choice. A new choice draws from the next frame and is kept in the user's
    /// settings at once.
    appearance::ThemeChoice theme_choice() const;
    void choose_theme(appearance::ThemeChoice choice);
    /// This user's own preferences (panes, last selection), never part of a shared document;
    /// kept on disk when the window closes.
    std::optional<std::string_view> user_setting(std::string_view key) const;
    void set_user_setting(std::string_view key, std::string_view value);

private:
    Host& m_host;
};

/// What a widget draws with.
struct DrawContext {
    Scene& scene;
    TextRenderer const& text;
    Theme const& theme;
    TimePoint now;
    double scale_factor = 1;
};

/// The toolkit's widget interface.
///
/// Events reach the root first; the default `handle_event` offers a pointer event to the child
/// under the pointer and a key or text event to the child on the focus path, and when no child
/// consumes it calls the widget's own typed hook (`on_pointer_press` …). Hooks and handlers
/// return whether they consumed the event. UI thread only.
class Widget {
public:
    virtual ~Widget();

    virtual std::string_view type_name() const = 0;

    // Layout: the engine asks for the node, measures what it cannot decide, then applies.
    virtual LayoutNode build_layout(Context& context);
    virtual Size measure(Context& context, KnownSize known, AvailableSpace available);
    /// Places the widget; overrides must call this or `set_rect`.
    virtual void apply_layout(Context& context, Rect rect);
    virtual void draw(DrawContext& context);

    virtual bool handle_event(Context& context, Event const& event);
    /// The pointer's shape over `position`; the default asks the child under it.
    virtual CursorShape cursor_shape(Point position) const;
    /// Where an input method should show its candidates, while the widget takes text.
    virtual std::optional<Rect> ime_cursor_rect() const;
    /// True while the widget (or a child on the focus path) takes typed text.
    virtual bool accepts_text_input() const;

    /// This widget's accessibility subtree; nothing means "no node of my own", and the toolkit
    /// collects the children's trees in its place.
    virtual std::optional<AccessNode> accessibility() const;
    /// Performs an action on the widget itself.
    virtual bool perform_action(Context& context, ActionValue const& value);
    /// Performs a control action addressed by id; the default offers it to each child in turn.
    virtual bool perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value);
    /// True while edits wait to be committed to the document.
    virtual bool needs_commit() const;
    /// A control invocation the widget raised since it was last asked (taken once).
    virtual std::optional<ControlInvocation> take_control_invocation();
    /// The controls that can be invoked by id; the default derives them from the tree.
    virtual std::vector<ControlBinding> control_action_bindings() const;
    /// Called before bindings are read, to bring their availability up to date.
    virtual void refresh_control_action_availability();

    /// Saved view state (caret, scroll …) as text, restored by `set_state`.
    virtual std::string get_state() const;
    virtual void set_state(std::string_view state);
    virtual std::optional<TextReview> text_review() const;

    /// Asked after every frame: true while the widget animates or waits for something.
    virtual bool needs_frame(TimePoint now) const;
    /// Runs before each frame's layout and drawing.
    virtual void sync(Context& context);
    /// True when the layout tree must be built again (the flag is taken by asking).
    virtual bool needs_layout_tree();

    // Typed actions (kind and payload as the action framework encodes them).
    virtual TypedAnswer perform_typed_action(
        Context& context, TypedActionMode mode, std::string_view kind, std::string_view payload);
    virtual TypedAnswer begin_typed_action(Context& context, InvocationId const& invocation, TypedActionMode mode,
        std::string_view kind, std::string_view payload);
    virtual std::optional<TypedOutcome> poll_typed_action(
        Context& context, InvocationId const& invocation, bool cancel);

    /// Set while the widget shows as a layer over the window. The host stacks open layers in the
    /// order they opened and gives the top one every key and pointer event; the rest of the tree
    /// gets none until it closes.
    virtual std::optional<Layer> layer() const;
    /// Closes a light layer after a press outside its area.
    virtual void dismiss_layer(Context& context);

    /// The widgets this one contains, in drawing order (the last is on top).
    virtual std::vector<Widget*> children();
    std::vector<Widget const*> children() const;
    virtual bool is_focusable() const;

    Rect rect() const { return m_rect; }

protected:
    void set_rect(Rect rect) { m_rect = rect; }

    virtual bool on_pointer_move(Context&, PointerMove const&) { return false; }
    virtual bool on_pointer_press(Context&, PointerPress const&) { return false; }
    virtual bool on_pointer_release(Context&, PointerRelease const&) { return false; }
    virtual bool on_wheel(Context&, Wheel const&) { return false; }
    virtual bool on_key_press(Context&, KeyPress const&) { return false; }
    virtual bool on_key_release(Context&, KeyRelease const&) { return false; }
    virtual bool on_text_commit(Context&, TextCommit const&) { return false; }
    virtual bool on_preedit(Context&, Preedit const&) { return false; }
    virtual bool on_focus_in(Context&) { return false; }
    virtual bool on_focus_out(Context&) { return false; }

private:
    bool dispatch_to_hook(Context& context, Event const& event);
    bool offer_to_children(Context& context, Event const& event);

    Rect m_rect;
};

/// The tree the toolkit exposes for `widget`: its own node, or its children's trees.
std::vector<AccessNode> collect_access_nodes(Widget const& widget);

/// The deepest widget, children on top first, whose rectangle contains `position`.
Widget* widget_at(Widget& root, Point position);

} // namespace vesk_ui
