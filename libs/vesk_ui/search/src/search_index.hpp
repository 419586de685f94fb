#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vesk_ui/search/provider/search_catalog.hpp"
#include "vesk_ui/search/provider/search_text.hpp"

namespace vesk_ui::search::provider {

/// One complete, immutable build of a catalog's content.
///
/// Catalogs repeat their words a lot (every column of a table names the table), so the index
/// keeps each distinct word once, with the entries that hold it; grams point at words, not at
/// entries, which keeps them small enough to rebuild on every catalog change.
struct SearchIndex {
    struct Entry {
        std::string text;
        std::string title;
        std::vector<WordSpan> words;
        SearchResult result;
    };

    std::vector<Entry> entries;
    /// Entries ordered by title: the titles with a prefix are a range.
    std::vector<std::uint32_t> by_title;
    /// Distinct words, sorted: a prefix is a range.
    std::vector<std::string> words;
    /// Entries holding words[i]: postings[word_starts[i] .. word_starts[i + 1]), ascending.
    std::vector<std::uint32_t> word_starts;
    std::vector<std::uint32_t> postings;
    /// Words (ascending indexes into `words`) that contain a gram.
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> grams;
    std::uint64_t generation = 0;
};

[[nodiscard]] std::expected<SearchIndex, SearchCatalogError> build_search_index(std::vector<SearchEntry> entries,
    std::uint64_t generation);

/// Indexes of the matching entries, best first.
std::vector<std::uint32_t> rank_matches(SearchIndex const& index, std::string_view normalized_query, std::size_t wanted);

} // namespace vesk_ui::search::provider
