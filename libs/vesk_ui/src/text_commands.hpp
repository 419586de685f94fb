#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vesk_ui/editing/edit_session.hpp"
#include "vesk_ui/editing/key_commands.hpp"

namespace vesk_ui {

class Context;

/// What the widget around an edit session decides for its commands.
struct CommandSurface {
    /// Where Up, Down, PageUp and PageDown take a caret at `head`; unset for a single line,
    /// which leaves those keys (and Enter and Tab) to whoever holds it.
    std::function<std::size_t(editing::Motion motion, std::size_t head)> move_vertically;
    /// A masked text: nothing is copied out of it, and words are not told apart.
    bool conceals_text = false;
};

/// Runs an editing command on `session`; false when the widget has no use for it.
bool run_command(editing::EditSession& session, editing::EditCommand const& command, Context& context,
    CommandSurface const& surface);

/// Puts pasted `text` over the selection as a step of its own.
void paste_text(editing::EditSession& session, std::string_view text, CommandSurface const& surface);

/// Types `text` over the selection; a single-line widget gets its line breaks as spaces.
void type_text(editing::EditSession& session, std::string_view text, CommandSurface const& surface);

/// Text from outside (clipboard, a caller) made fit for the buffer: well-formed UTF-8 with '\n'
/// line breaks, or on one line.
std::string clean_text(std::string_view text, bool single_line);

} // namespace vesk_ui
