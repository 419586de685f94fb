#pragma once

#include <cstdint>
#include <string_view>

#include "vesk_ui/editing/text_edit.hpp"

namespace vesk_ui::editing {

/// What a press selects: a caret position (one click), a word (two), a line (three).
enum class SelectUnit : std::uint8_t { Character, Word, Line };

SelectUnit unit_for_clicks(int clicks);

/// The unit at `offset`: the caret position, the word (see word_at), or the line with its break.
Selection unit_at(std::string_view text, std::size_t offset, SelectUnit unit);

/// A selection made by pressing and dragging: it grows from what the press selected, by whole
/// units, toward the pointer; the press's unit stays selected whichever way the pointer goes.
struct SelectionDrag {
    SelectUnit unit = SelectUnit::Character;
    Selection origin;

    Selection to(std::string_view text, std::size_t offset) const;
};

} // namespace vesk_ui::editing
