#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk_doc::utf8 {

std::optional<std::size_t> count_scalars_slowly(std::string_view text);

/// The number of Unicode scalar values in text, or nothing when text is not valid UTF-8
/// (overlong forms, surrogates and values past U+10FFFF are invalid).
inline std::optional<std::size_t> count_scalars(std::string_view text)
{
    // Typing inserts one ASCII character at a time.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
        return 1;
    return count_scalars_slowly(text);
}

/// Decodes the scalar starting at text[position] and advances position past it. Only for
/// text already validated.
char32_t next_scalar(std::string_view text, std::size_t& position);

void append_scalar(std::string& out, char32_t scalar);

} // namespace vesk_doc::utf8
