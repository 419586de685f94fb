#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "vesk_doc/document.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// Where two UTF-8 texts differ, in bytes: `removed` bytes of the old text from `offset` on
/// become `inserted` bytes of the new one from the same offset. Nothing removed and nothing
/// inserted when the texts are equal.
struct TextDifference {
    std::size_t offset = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
};

/// The one difference spanning all between the texts' longest common beginning and end, which
/// start and end on characters. Both texts must be valid UTF-8.
TextDifference enclosing_difference(std::string_view before, std::string_view after);

/// Makes a text object hold new_text with one splice over the part that differs: the common
/// beginning and end (in characters) are left alone, so what collaborators typed there
/// concurrently survives the merge. Nothing is written when the texts are equal.
[[nodiscard]] std::expected<void, Error> splice_text_diffed(Document& doc, ObjId text, std::string_view new_text);

} // namespace vesk_doc
