#pragma once

#include <string_view>
#include <vector>

#include "vesk_ui/editing/text_edit.hpp"

// What changed between two versions of a text, as edits on scalar boundaries.
namespace vesk_ui::editing {

/// The one edit that turns `before` into `after`: the part between their common beginning and
/// common end. Empty (nothing removed, nothing inserted) when the texts are equal. Both texts
/// must be valid UTF-8.
TextEdit enclosing_change(std::string_view before, std::string_view after);

/// The edits that turn `before` into `after`, last first, so that each applies to the text the
/// previous one left. Within a budget of work they are a shortest difference in scalar values,
/// so separate changes stay separate and text between them keeps its place; past the budget it
/// is the enclosing change.
std::vector<TextEdit> text_changes(std::string_view before, std::string_view after);

} // namespace vesk_ui::editing
