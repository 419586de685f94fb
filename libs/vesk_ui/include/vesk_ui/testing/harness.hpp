#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vesk_ui/host.hpp"

namespace vesk_ui::testing {

/// Drives a root widget in a real toolkit window on Qt's offscreen platform.
///
/// Input goes through the window's own event handlers, frames through its own paint path. The
/// clock is the harness's: it starts at the real time and moves only with `advance`.
/// Runs on the offscreen platform unless QT_QPA_PLATFORM names another; the window's scale
/// follows QT_SCALE_FACTOR. UI thread only.
class Harness {
public:
    /// `user` is what the launcher would have read from the user's settings file.
    explicit Harness(std::unique_ptr<Widget> root, Size window = { 800, 600 }, settings::UserSettings user = {});
    ~Harness();
    Harness(Harness const&) = delete;
    Harness& operator=(Harness const&) = delete;

    Host& host();
    template<typename W> W& root_as() { return static_cast<W&>(host().root()); }

    /// Paints one frame through the window, asked for or not.
    void run_frame();
    /// Lets the window paint the frames it asks for, up to `limit`; returns how many it painted.
    int run_until_idle(int limit = 200);
    /// Runs the event loop for `duration` of real time without forcing frames; returns frames painted.
    int idle_for(std::chrono::milliseconds duration);
    /// Whether the window has a frame scheduled.
    bool frame_scheduled() const;
    std::uint64_t frames_painted() const;

    void advance(std::chrono::milliseconds duration);
    TimePoint now() const;

    void resize(Size window);
    void move_pointer(Point position, Modifiers modifiers = {});
    void press(Point position, PointerButton button = PointerButton::Left, Modifiers modifiers = {});
    void release(Point position, PointerButton button = PointerButton::Left, Modifiers modifiers = {});
    void click(Point position, PointerButton button = PointerButton::Left, Modifiers modifiers = {});
    /// A click and a second press and release as the platform reports a double-click.
    void double_click(Point position, Modifiers modifiers = {});
    void wheel(Point position, double notches_x, double notches_y, Modifiers modifiers = {});
    void key(Key key, Modifiers modifiers = {});
    /// A letter or symbol key with modifiers, as a shortcut (Control+Z) arrives: the key's
    /// code, and the control character or the character it types.
    void key(char character, Modifiers modifiers);
    /// Types each character as a key press and release.
    void type(std::string_view text);
    /// Commits text as an input method would.
    void commit_text(std::string const& text);
    /// Sends an input method's composing text, with its cursor at byte `cursor` (its end when unset).
    void preedit(std::string const& text, std::optional<std::size_t> cursor = std::nullopt);

    bool invoke(std::string_view control_id, ActionValue const& value = {});
    /// The tree the toolkit exposes.
    AccessNode access_tree() const;
    /// The labels the platform's accessibility bridge reports, depth first, indented by depth.
    std::string bridge_outline() const;
    /// The value text the bridge reports for the node labelled `label`.
    std::string bridge_value(std::string_view label) const;
    /// The text the bridge's text interface gives for the node labelled `label`, as a screen
    /// reader reads a field; nothing when the node offers no text.
    std::optional<std::string> bridge_text(std::string_view label) const;
    /// Performs the default action of the bridge node labelled `label`; false when none is.
    bool bridge_press(std::string_view label);

    /// Runs the event loop until Qt's own save dialog is open (a save-file request on a bus
    /// without a file-chooser portal), at most `limit`; its title, or nothing.
    std::optional<std::string> wait_for_save_dialog(std::chrono::milliseconds limit = std::chrono::seconds(5));
    /// Answers the open save dialog as a person would: opens the path's folder, types its name,
    /// accepts. False when no dialog is open.
    bool accept_save_dialog(std::string const& path);
    /// Dismisses the open save dialog; false when none is open.
    bool cancel_save_dialog();

    Scene const& scene() const;
    TextRenderer const& text() const;
    /// Writes the last frame, at the window's scale, as a PNG file.
    std::expected<void, std::string> write_png(std::string const& path) const;
    /// Colour of one device pixel of the last frame rendered offscreen.
    Color pixel(Point logical) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vesk_ui::testing
