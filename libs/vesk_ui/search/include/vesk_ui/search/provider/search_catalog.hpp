#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search_result.hpp"

namespace vesk_ui::search::provider {

struct SearchEntry {
    /// Non-empty and unique within one catalog.
    std::string id;
    /// The text that is indexed; normalised by the catalog.
    std::string search_text;
    SearchResult result;
};

struct SearchCatalogError {
    std::string text;
};

struct SearchPage {
    std::vector<SearchResult> results;
    /// Continues after this page; absent on the last page.
    std::optional<std::string> next_cursor;
};

struct SearchStats {
    std::uint64_t entries = 0;
    std::uint64_t tokens = 0;
    std::uint64_t grams = 0;
    /// Counts successful replacements; cursors carry it.
    std::uint64_t generation = 0;

    bool operator==(SearchStats const&) const = default;
};

struct SearchIndex;

/// A named, thread-safe search catalog whose content is replaced as a whole.
///
/// How it works:
///   1. `replace_all` builds a new index (normalised texts, a sorted token list, gram postings)
///      outside the lock and swaps it in; readers keep the index they started with.
///   2. `query_page` ranks the matches: the exact title, then an exact word, then the title's
///      prefix, then a word's prefix, then a substring, then words one typo away; equal ranks
///      keep the order the entries were given in.
///   3. A cursor names the index generation, the query and the offset; after a replacement it is
///      stale and refused.
class SearchCatalog {
public:
    explicit SearchCatalog(std::string name);
    ~SearchCatalog();

    std::string const& name() const { return m_name; }

    /// Replaces the whole content; one writer at a time. Queries may run on any thread meanwhile.
    [[nodiscard]] std::expected<void, SearchCatalogError> replace_all(std::vector<SearchEntry> entries);
    [[nodiscard]] std::expected<SearchPage, SearchCatalogError> query_page(std::string_view query,
        std::optional<std::string_view> cursor, std::size_t limit) const;
    bool cursor_is_current(std::string_view cursor) const;
    SearchStats stats() const;

private:
    std::shared_ptr<SearchIndex const> snapshot() const;

    std::string m_name;
    mutable std::mutex m_mutex;
    std::shared_ptr<SearchIndex const> m_index;
};

} // namespace vesk_ui::search::provider
