#pragma once

#include <expected>
#include <string_view>

#include "vesk_doc/document.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// Makes a text object hold new_text with one splice over the part that differs: the common
/// beginning and end (in characters) are left alone, so what collaborators typed there
/// concurrently survives the merge. Nothing is written when the texts are equal.
[[nodiscard]] std::expected<void, Error> splice_text_diffed(Document& doc, ObjId text, std::string_view new_text);

} // namespace vesk_doc
