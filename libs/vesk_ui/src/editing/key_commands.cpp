/*
 * Maps a key press to an editing command, or to none for combinations it does not claim.
 * Navigation keys become Move commands. Deletion, clipboard, indent and newline keys and the
 * Control letter shortcuts become their own commands. types_text separately decides whether a key
 * press inserts its text.
 */
#include "vesk_ui/editing/key_commands.hpp"

#include "vesk_ui/event.hpp"

namespace vesk_ui::editing {

namespace {

std::optional<EditCommand> motion_command(KeyPress const& key)
{
    // Control turns character and line motions into word and document motions; Control with Up or
    // Down gives no motion at all.
    bool const word = key.modifiers.control;
    std::optional<Motion> motion;
    switch (key.key) {
    case Key::Left: motion = word ? Motion::WordLeft : Motion::Left; break;
    case Key::Right: motion = word ? Motion::WordRight : Motion::Right; break;
    case Key::Home: motion = word ? Motion::DocumentStart : Motion::LineStart; break;
    case Key::End: motion = word ? Motion::DocumentEnd : Motion::LineEnd; break;
    case Key::Up: motion = word ? std::nullopt : std::optional(Motion::Up); break;
    case Key::Down: motion = word ? std::nullopt : std::optional(Motion::Down); break;
    case Key::PageUp: motion = Motion::PageUp; break;
    case Key::PageDown: motion = Motion::PageDown; break;
    default: break;
    }
    if (!motion)
        return std::nullopt;
    return command::Move { *motion, key.modifiers.shift };
}

std::optional<EditCommand> shortcut_command(KeyPress const& key)
{
    // Only character keys qualify here, and Shift matters only for z.
    if (key.key != Key::Character || key.modifiers.alt)
        return std::nullopt;
    bool const shift = key.modifiers.shift;
    switch (key.character) {
    case U'a': return command::SelectAll {};
    case U'c': return command::Copy {};
    case U'x': return command::Cut {};
    case U'v': return command::Paste {};
    case U'y': return command::Redo {};
    // Both Control+Shift+Z and Control+Y give Redo.
    case U'z':
        if (shift)
            return command::Redo {};
        return command::Undo {};
    default: return std::nullopt;
    }
}

} // namespace

std::optional<EditCommand> command_for_key(KeyPress const& key)
{
    // Super rejects every key; Alt is accepted only with Backspace, where it deletes a word like
    // Control does.
    if (key.modifiers.super || (key.modifiers.alt && key.key != Key::Backspace))
        return std::nullopt;
    // Motion keys are settled first, so Control+Home never reaches the shortcut table.
    if (auto move = motion_command(key))
        return move;
    bool const control = key.modifiers.control;
    switch (key.key) {
    case Key::Backspace: return command::Delete { true, control || key.modifiers.alt ? DeleteUnit::Word : DeleteUnit::Character };
    // Shift+Delete is Cut, but Control+Shift+Delete deletes the next word.
    case Key::Delete:
        if (key.modifiers.shift && !control)
            return command::Cut {};
        return command::Delete { false, control ? DeleteUnit::Word : DeleteUnit::Character };
    case Key::Insert:
        // Control+Insert copies and Shift+Insert pastes; holding both, or neither, gives no
        // command.
        if (control && !key.modifiers.shift)
            return command::Copy {};
        if (key.modifiers.shift && !control)
            return command::Paste {};
        return std::nullopt;
    case Key::Enter: return control ? std::nullopt : std::optional<EditCommand>(command::NewLine {});
    // Shift+Tab dedents the same as Backtab; Control with Tab, Backtab or Enter yields no command.
    case Key::Tab: return control ? std::nullopt : key.modifiers.shift ? std::optional<EditCommand>(command::Dedent {}) : command::Indent {};
    case Key::Backtab: return control ? std::nullopt : std::optional<EditCommand>(command::Dedent {});
    default: break;
    }
    // Every other key gives a command only as a Control shortcut, e.g. Control+A selects all.
    return control ? shortcut_command(key) : std::nullopt;
}

bool types_text(KeyPress const& key)
{
    // Alt is not checked, so text produced with Alt held is still typed.
    return !key.text.empty() && !key.modifiers.control && !key.modifiers.super;
}

} // namespace vesk_ui::editing
