/*
 * Keeps a list of commands that can be run by id, by keyboard shortcut, or from the action
 * palette, and formats shortcuts as short labels or spoken descriptions. A command runs only if it
 * exists, has a run function, and reports no reason it is unavailable. verbs() exports the palette
 * commands as action specs whose encoded payload is just the command id. perform() takes such a
 * payload back, checks it again and runs the command.
 */
#include "vesk_ui/command.hpp"

#include <algorithm>


namespace vesk_ui {

namespace {

std::string key_name(Shortcut const& shortcut, bool spoken)
{
    // spoken picks whole words for descriptions and symbols or abbreviations for labels.
    switch (shortcut.key) {
    case Key::Enter:
        return spoken ? "Enter" : "↵";
    case Key::Escape:
        return spoken ? "Escape" : "Esc";
    case Key::Tab:
        return "Tab";
    case Key::Space:
        return "Space";
    case Key::Delete:
        return spoken ? "Delete" : "Del";
    case Key::F6:
        return "F6";
    case Key::Character: {
        // Shortcuts are letters, digits and ASCII marks; letters are written in capitals.
        char32_t const upper = shortcut.character >= U'a' && shortcut.character <= U'z'
            ? shortcut.character - U'a' + U'A'
            : shortcut.character;
        // Characters outside ASCII, like any unlisted key, are shown as "?".
        return upper < 0x80 ? std::string(1, char(upper)) : std::string("?");
    }
    default:
        return "?";
    }
}

std::string compose(Shortcut const& shortcut, bool spoken)
{
    std::string text;
    std::string_view const joiner = spoken ? " " : "+";
    // Modifiers always appear in the order Control, Shift, Alt. For example, command and shift
    // with p give "Ctrl+Shift+P" or "Control Shift P".
    for (auto const& [held, name] : { std::pair { shortcut.command, spoken ? "Control" : "Ctrl" },
             std::pair { shortcut.shift, "Shift" }, std::pair { shortcut.alt, "Alt" } }) {
        if (held)
            text.append(name).append(joiner);
    }
    return text + key_name(shortcut, spoken);
}

} // namespace

bool matches(Shortcut const& shortcut, KeyPress const& key)
{
    // Either Control or Super counts as the command modifier.
    bool const command = key.modifiers.control || key.modifiers.super;
    // Every modifier must match exactly, so an extra Shift or Alt makes the key fail to match.
    if (key.key != shortcut.key || command != shortcut.command || key.modifiers.shift != shortcut.shift
        || key.modifiers.alt != shortcut.alt)
        return false;
    // The character is compared as typed; only the label shows it in capitals.
    return shortcut.key != Key::Character || key.character == shortcut.character;
}

std::string shortcut_label(Shortcut const& shortcut) { return compose(shortcut, false); }

std::string shortcut_description(Shortcut const& shortcut) { return compose(shortcut, true); }

void Commands::add(Command command) { m_commands.push_back(std::move(command)); }

Command const* Commands::find(std::string_view id) const
{
    // The first command with the id wins, so later duplicates are never found.
    auto const found = std::ranges::find(m_commands, id, &Command::id);
    return found == m_commands.end() ? nullptr : &*found;
}

std::optional<std::string> Commands::unavailable(std::string_view id) const
{
    Command const* command = find(id);
    // nullopt means available; a command with no unavailable check is always available.
    return command && command->unavailable ? command->unavailable() : std::nullopt;
}

bool Commands::run(Context& context, std::string_view id) const
{
    Command const* command = find(id);
    // Availability is checked on every run, so a shortcut or palette call cannot run a disabled
    // command.
    if (!command || !command->run || unavailable(id))
        return false;
    command->run(context);
    return true;
}

bool Commands::run_shortcut(Context& context, KeyPress const& key) const
{
    for (auto const& command : m_commands) {
        // The first matching command in order of adding decides the result, even if it then
        // refuses to run.
        if (command.shortcut && matches(*command.shortcut, key))
            return run(context, command.id);
    }
    return false;
}

std::vector<vesk_actions::resource::ActionSpec> Commands::verbs() const
{
    std::vector<vesk_actions::resource::ActionSpec> verbs;
    for (auto const& command : m_commands) {
        if (!command.in_palette)
            continue;
        vesk_actions::resource::ActionSpec verb;
        verb.verb_id = command.id;
        verb.label = command.label;
        verb.payload_kind = std::string(COMMAND_ACTION_KIND);
        // The encoder ignores its arguments; the payload is the command id, which perform() looks
        // up.
        verb.encoder = [id = command.id](vesk_actions::resource::ActionArgs const&)
            -> std::expected<vesk_actions::resource::EncodedAction, vesk_actions::resource::ActionError> {
            return vesk_actions::resource::EncodedAction { std::string(COMMAND_ACTION_KIND), id };
        };
        verb.is_destructive = command.destructive;
        // An unavailable command is still listed, with its reason attached.
        if (auto why = unavailable(command.id))
            verb.unavailable = vesk_actions::resource::Unavailable { "unavailable", std::move(*why) };
        verbs.push_back(std::move(verb));
    }
    return verbs;
}

TypedAnswer Commands::perform(Context& context, std::string_view kind, std::string_view payload) const
{
    // Payloads of other kinds are not answered here, so another handler can take them.
    if (kind != COMMAND_ACTION_KIND)
        return typed::NotHandled {};
    if (!find(payload))
        return typed::Rejected { "There is no command " + std::string(payload) };
    if (auto why = unavailable(payload))
        return typed::Rejected { std::move(*why) };
    run(context, payload);
    return typed::Done {};
}

} // namespace vesk_ui
