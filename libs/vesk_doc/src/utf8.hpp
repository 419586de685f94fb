#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk_doc::utf8 {

/// The number of Unicode scalar values in text, or nothing when text is not valid UTF-8
/// (overlong forms, surrogates and values past U+10FFFF are invalid).
std::optional<std::size_t> count_scalars(std::string_view text);

/// Decodes the scalar starting at text[position] and advances position past it. Only for
/// text already validated.
char32_t next_scalar(std::string_view text, std::size_t& position);

void append_scalar(std::string& out, char32_t scalar);

} // namespace vesk_doc::utf8
