#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vesk_actions/resource/action_spec.hpp"
#include "vesk_ui/event.hpp"
#include "vesk_ui/typed_action.hpp"

namespace vesk_ui {

class Context;

/// A key that runs a command. `command` is Control, or Super, as every shortcut of the toolkit.
struct Shortcut {
    Key key = Key::Unknown;
    /// For `Key::Character`, the character, lower case for letters.
    char32_t character = 0;
    bool command = true;
    bool shift = false;
    bool alt = false;
};

bool matches(Shortcut const& shortcut, KeyPress const& key);
/// As this desktop writes it on a button or menu: "Ctrl+↵", "Ctrl+Shift+N", "F6".
std::string shortcut_label(Shortcut const& shortcut);
/// As it is read out: "Control Enter".
std::string shortcut_description(Shortcut const& shortcut);

/// One thing a person can do, declared once. The keyboard shortcut, the palette's verb, the
/// control action of its id, the accessibility node and the enabled look of every button that
/// shows it are all derived from this.
struct Command {
    /// The control id: "db.query.run".
    std::string id {};
    std::string label {};
    std::optional<Shortcut> shortcut {};
    /// Why it cannot run now; nothing when it can. Unset: always available.
    std::function<std::optional<std::string>()> unavailable {};
    std::function<void(Context&)> run {};
    /// For a command that opens something (a menu): whether it is open now, drawn lit on its
    /// button and told to assistive technology as "expanded". Unset for other commands.
    std::function<bool()> expanded {};
    /// Asks before it runs from the palette.
    bool destructive = false;
    /// Listed among the palette's verbs.
    bool in_palette = true;
};

/// The typed-action kind of a command run from the palette; its payload is the command's id.
inline constexpr std::string_view COMMAND_ACTION_KIND = "vesk_ui.command";

/// The commands of one window, looked up by id or by key. UI thread only.
class Commands {
public:
    void add(Command command);
    Command const* find(std::string_view id) const;
    std::span<Command const> all() const { return m_commands; }
    /// Why `id` cannot run now; nothing when it can (and for an unknown id, which `run` refuses).
    std::optional<std::string> unavailable(std::string_view id) const;
    /// Runs `id`; false when it is unknown or unavailable now.
    bool run(Context& context, std::string_view id) const;
    /// Runs the available command whose shortcut `key` is; false when none is.
    bool run_shortcut(Context& context, KeyPress const& key) const;
    /// The palette's verb for each command listed there.
    std::vector<vesk_actions::resource::ActionSpec> verbs() const;
    /// Answers a typed action of `COMMAND_ACTION_KIND` (NotHandled for other kinds).
    TypedAnswer perform(Context& context, std::string_view kind, std::string_view payload) const;

private:
    std::vector<Command> m_commands;
};

} // namespace vesk_ui
