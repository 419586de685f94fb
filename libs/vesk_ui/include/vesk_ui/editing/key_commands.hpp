#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "vesk_ui/editing/motion.hpp"

namespace vesk_ui {
struct KeyPress;
}

// What a key asks of a text widget, decided apart from any widget.
namespace vesk_ui::editing {

enum class DeleteUnit : std::uint8_t { Character, Word };

namespace command {

/// Moves the caret; with `extend` the selection's anchor stays.
struct Move {
    Motion motion = Motion::Left;
    bool extend = false;
    bool operator==(Move const&) const = default;
};

/// Deletes the selection, or else the character or word before (`backward`) or after the caret.
struct Delete {
    bool backward = true;
    DeleteUnit unit = DeleteUnit::Character;
    bool operator==(Delete const&) const = default;
};

struct SelectAll {
    bool operator==(SelectAll const&) const = default;
};
struct Undo {
    bool operator==(Undo const&) const = default;
};
struct Redo {
    bool operator==(Redo const&) const = default;
};
struct Copy {
    bool operator==(Copy const&) const = default;
};
struct Cut {
    bool operator==(Cut const&) const = default;
};
struct Paste {
    bool operator==(Paste const&) const = default;
};
/// Enter: a line break that keeps the line's indentation.
struct NewLine {
    bool operator==(NewLine const&) const = default;
};
/// Tab: spaces to the next indentation stop, or one more level for every selected line.
struct Indent {
    bool operator==(Indent const&) const = default;
};
/// Shift+Tab: one level less for every selected line.
struct Dedent {
    bool operator==(Dedent const&) const = default;
};

} // namespace command

using EditCommand = std::variant<command::Move, command::Delete, command::SelectAll, command::Undo, command::Redo,
    command::Copy, command::Cut, command::Paste, command::NewLine, command::Indent, command::Dedent>;

/// The command a key press stands for, or nothing when it is no editing key (plain typing
/// included: that is the key's text).
std::optional<EditCommand> command_for_key(KeyPress const& key);

/// The text a key press types into a text widget: its text, unless Control or the logo key is
/// held (shortcuts type nothing).
bool types_text(KeyPress const& key);

} // namespace vesk_ui::editing
