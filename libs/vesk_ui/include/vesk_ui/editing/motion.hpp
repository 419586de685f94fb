#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vesk_ui/editing/text_edit.hpp"

// Caret motions that need only the text: by character, by word, to a line's ends.
namespace vesk_ui::editing {

/// Where a motion key takes the caret. The vertical ones need the laid-out rows.
enum class Motion : std::uint8_t {
    Left,
    Right,
    WordLeft,
    WordRight,
    LineStart,
    LineEnd,
    DocumentStart,
    DocumentEnd,
    Up,
    Down,
    PageUp,
    PageDown,
};

/// A motion that the text alone decides (not Up, Down, PageUp or PageDown).
bool is_textual(Motion motion);

/// The end of the next word or punctuation run after `offset`: spaces are skipped first, and a
/// line break is a stop of its own.
std::size_t next_word_boundary(std::string_view text, std::size_t offset);
/// The start of the word or punctuation run before `offset`, mirroring `next_word_boundary`.
std::size_t previous_word_boundary(std::string_view text, std::size_t offset);

/// The run of word characters, punctuation or spaces at `offset` (what a double-click selects);
/// at the end of a word the word before it.
Selection word_at(std::string_view text, std::size_t offset);

/// The start of the line holding `offset`, and the offset of its '\n' (or the text's end).
std::size_t line_start_of(std::string_view text, std::size_t offset);
std::size_t line_end_of(std::string_view text, std::size_t offset);

/// Home: the line's first non-blank character, or the line's start when already there.
std::size_t smart_line_start(std::string_view text, std::size_t offset);

/// Where a textual motion takes a caret standing at `offset`.
std::size_t textual_target(std::string_view text, std::size_t offset, Motion motion);

} // namespace vesk_ui::editing
