#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace db_client {

/// Most characters a view draws of one name or value; a longer text keeps SHOWN_CUT_KEEP and "…".
inline constexpr std::size_t SHOWN_CHARACTERS = 60;
inline constexpr std::size_t SHOWN_CUT_KEEP = 57;

/// What a view draws for a name or a value, on one line and at a bounded cost: at most
/// `max_characters` characters of `text` are looked at (a longer text is cut to three fewer and
/// "…"; SHOWN_CUT_KEEP for the default), then line breaks become "↵", other control characters their pictures ("␀"), and
/// invisible format characters, the bidirectional controls among them, a visible mark
/// ("‹U+202E›"), so that nothing drawn can reorder, hide or run together what is around it.
/// Tabs stay; the joiners U+200C and U+200D stay, since scripts and emoji need them.
std::string shown_text(std::string_view text, std::size_t max_characters = SHOWN_CHARACTERS);

/// Byte length of the first `count` characters of UTF-8 `text` (all of it when shorter).
std::size_t utf8_prefix_length(std::string_view text, std::size_t count);

} // namespace db_client
