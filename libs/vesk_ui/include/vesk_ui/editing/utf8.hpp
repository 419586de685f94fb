#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Byte-offset arithmetic on UTF-8 text: every offset the editing code hands out lies on the
// start of a scalar value (or at the text's end).
namespace vesk_ui::editing {

inline bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

/// The offset of the next scalar after the one at `offset`; the text's size at the end.
std::size_t next_boundary(std::string_view text, std::size_t offset);
/// The offset of the scalar before `offset`; 0 at the start.
std::size_t previous_boundary(std::string_view text, std::size_t offset);
/// `offset` clamped to the text and moved back to the start of the scalar it falls in.
std::size_t floor_boundary(std::string_view text, std::size_t offset);

/// The number of Unicode scalar values of well-formed UTF-8 text.
std::size_t count_scalars(std::string_view text);
/// The byte offset of the scalar at position `scalars` (the text's size when past the end).
std::size_t offset_of_scalar(std::string_view text, std::size_t scalars);

/// `text` with every ill-formed sequence replaced by U+FFFD, so offsets can be trusted.
std::string to_valid_utf8(std::string_view text);

} // namespace vesk_ui::editing
