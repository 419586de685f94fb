#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vesk_ui/appearance.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/text_renderer.hpp"
#include "vesk_ui/theme.hpp"
#include "vesk_ui/user_settings.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui {

/// What a host needs from the platform beyond drawing: clipboard access.
struct PlatformHooks {
    std::function<std::string()> read_clipboard;
    std::function<void(std::string const&)> write_clipboard;
    /// The primary selection (X11: the last selected text, pasted with the middle button);
    /// unset where the platform has none.
    std::function<std::string()> read_primary_selection;
    std::function<void(std::string const&)> write_primary_selection;
};

/// A window's root widget and everything the toolkit does with it, whatever shows the frames.
///
/// How it works:
///   1. input arrives as `dispatch(event)`; the event goes to the top open layer (a menu, a
///      dialog, the palette), else to the root; focus moves, control invocations raised by
///      widgets are performed, and a frame is asked for;
///   2. the platform asks `wants_frame()` after every event and frame, and calls `frame()` only
///      while it answers true, so an idle window draws nothing;
///   3. `frame()` runs the root's sync, then the layout when something asked for it (new size,
///      a widget's request, a new layout tree), then draws into the scene it returns.
/// UI thread only.
class Host {
public:
    Host(std::unique_ptr<Widget> root, TextRenderer text, Theme theme, std::function<TimePoint()> clock = Clock::now);
    ~Host();
    Host(Host const&) = delete;
    Host& operator=(Host const&) = delete;

    void set_platform(PlatformHooks hooks) { m_platform = std::move(hooks); }
    /// The window's size in logical pixels and its device pixel ratio.
    void set_window(Size size, double scale_factor);

    bool wants_frame() const;
    /// Asks for a frame from outside the widget tree, e.g. when a collaborator's change arrived.
    void request_frame() { m_frame_requested = true; }
    /// One frame: sync, layout when asked, draw. The scene stays valid until the next frame.
    Scene const& frame();
    Scene const& last_scene() const { return m_scene; }
    std::uint64_t frames_drawn() const { return m_frames; }

    /// Delivers one input event; returns whether a widget consumed it.
    bool dispatch(Event const& event);
    /// Invokes a control of the root's tree by id; returns whether it was handled.
    bool invoke(std::string_view control_id, ActionValue const& value);

    /// The window's accessibility tree: a window node labelled with the title over the root's tree.
    AccessNode access_tree() const;
    std::vector<ControlBinding> control_bindings();
    /// The pointer's shape at the last pointer position.
    CursorShape cursor_shape() const;
    bool accepts_text_input() const;
    std::optional<Rect> ime_cursor_rect() const;

    /// True once a widget asked for the window to close; the platform closes it.
    bool close_requested() const { return m_close_requested; }

    void set_title(std::string title);
    std::string const& title() const { return m_title; }

    Widget& root() { return *m_root; }
    Widget const* focused() const { return m_focused; }
    /// The open layer that takes input now; nothing when the root does.
    Widget const* top_layer() const;
    TextRenderer const& text() const { return m_text; }
    Theme const& theme() const { return m_theme; }
    /// Draws with `theme` from the next frame on (the desktop switched between light and dark).
    void set_theme(Theme theme);
    /// Draws with the user's choice, else the desktop's preference (`appearance::theme_for`).
    void set_appearance(appearance::ThemeChoice choice, appearance::ColorScheme desktop);
    /// The desktop switched between light and dark: followed unless the user chose otherwise.
    void follow_desktop(appearance::ColorScheme desktop) { set_appearance(m_theme_choice, desktop); }
    appearance::ThemeChoice theme_choice() const { return m_theme_choice; }
    /// This user's preferences for the program; written back only when they came from a file.
    settings::UserSettings& user_settings() { return m_user_settings; }
    void set_user_settings(settings::UserSettings user) { m_user_settings = std::move(user); }
    Size window_size() const { return m_size; }
    double scale_factor() const { return m_scale; }
    TimePoint now() const { return m_clock(); }

private:
    friend class Context;

    void set_focus(Widget* widget);
    std::vector<Widget*> focus_path();
    bool is_in_tree(Widget const* widget);
    void run_layout(Context& context);
    void perform_raised_invocations(Context& context);
    bool move_focus(bool backwards);
    void drop_focus_if_gone();
    /// Stacks the layers that opened since the last look and drops those that closed, giving
    /// the focus back to where it was before a closed layer opened.
    void refresh_layers();
    /// The widget that takes input now: the top open layer, else the root.
    Widget& input_target() const;

    struct StackedLayer {
        Widget* widget = nullptr;
        Widget* focus_before = nullptr;
    };

    std::unique_ptr<Widget> m_root;
    TextRenderer m_text;
    Theme m_theme;
    appearance::ThemeChoice m_theme_choice = appearance::ThemeChoice::System;
    appearance::ColorScheme m_desktop_scheme = appearance::ColorScheme::NoPreference;
    settings::UserSettings m_user_settings;
    std::function<TimePoint()> m_clock;
    PlatformHooks m_platform;
    std::string m_title;
    Scene m_scene;
    Size m_size { 800, 600 };
    double m_scale = 1;
    Point m_pointer;
    Widget* m_focused = nullptr;
    std::vector<StackedLayer> m_layers;
    /// The focus when layers were last looked at, before the event that may open one.
    Widget* m_settled_focus = nullptr;
    /// A press that closed a light layer; its release goes nowhere either.
    bool m_swallow_release = false;
    std::uint64_t m_frames = 0;
    bool m_frame_requested = true;
    bool m_close_requested = false;
    bool m_layout_requested = true;
    bool m_layout_tree_built = false;
    LayoutNode m_root_node;
};

} // namespace vesk_ui
