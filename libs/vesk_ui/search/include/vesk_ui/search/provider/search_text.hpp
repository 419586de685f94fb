#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk_ui::search::provider {

/// Lower-cases and folds accents (é → e, ß → ss, Ł → l), drops combining marks and turns every
/// run of white space into one space, so "Ré  sumé" and "resume" compare equal.
std::string normalize_search_text(std::string_view text);

/// The words of a normalised text: maximal runs of letters and digits (anything non-ASCII
/// counts as a letter). Underscores, dots and spaces separate, so "track_id" gives track, id.
std::vector<std::string> index_tokens(std::string_view normalized);

/// Where the words of `index_tokens` stand: (offset, length) in bytes.
struct WordSpan {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};
std::vector<WordSpan> word_spans(std::string_view normalized);

/// The three-byte grams of a normalised text, packed into integers, each listed once; a text
/// shorter than three bytes gives none.
std::vector<std::uint32_t> index_grams(std::string_view normalized);

} // namespace vesk_ui::search::provider
