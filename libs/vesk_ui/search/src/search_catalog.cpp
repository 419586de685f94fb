/*
 * Keeps the catalog's current index behind a shared pointer guarded by a mutex, so each call
 * copies the pointer once under the lock and then works on that index without holding it.
 * replace_all builds the next index, with a generation one above the current one, and swaps it in.
 * query_page normalises the query, ranks the matches in its index and copies one page out of the
 * ranked order. The paging state lives entirely in the cursor text, which ties an offset to a
 * generation and a query hash, so a cursor from an older index or from another query is refused.
 */
#include "vesk_ui/search/provider/search_catalog.hpp"

#include <charconv>

#include "search_index.hpp"
#include "vesk_ui/search/provider/search_text.hpp"

namespace vesk_ui::search::provider {

namespace {

/// A cursor: "<generation>:<offset>:<query hash>", all decimal.
struct Cursor {
    std::uint64_t generation = 0;
    std::uint64_t offset = 0;
    std::uint64_t query_hash = 0;
};

// Mixes each byte of the normalised query into a 64-bit value (xor, then multiply with
// wraparound), so a cursor can be checked against the query it came from without storing the
// query's text.
std::uint64_t hash_query(std::string_view normalized)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (char c : normalized)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return hash;
}

std::string encode_cursor(Cursor const& cursor)
{
    return std::to_string(cursor.generation) + ":" + std::to_string(cursor.offset) + ":" + std::to_string(cursor.query_hash);
}

// Accepts exactly three unsigned decimals separated by single colons, with nothing after:
// "3:256:42" gives generation 3, offset 256 and hash 42, while "3:256", "3:256:42:", "-1:0:0" and
// values too large for 64 bits give nothing.
std::optional<Cursor> decode_cursor(std::string_view text)
{
    Cursor cursor;
    std::uint64_t* fields[] = { &cursor.generation, &cursor.offset, &cursor.query_hash };
    char const* position = text.data();
    char const* const end = text.data() + text.size();
    for (std::size_t field = 0; field < 3; ++field) {
        auto [next, error] = std::from_chars(position, end, *fields[field]);
        if (error != std::errc {})
            return std::nullopt;
        bool const last = field == 2;
        // Each field but the last must be followed by a colon; the last must end the text.
        if (last ? next != end : (next == end || *next != ':'))
            return std::nullopt;
        position = next + (last ? 0 : 1);
    }
    return cursor;
}

} // namespace

// Starts from a default-built index, so snapshot() has an index to return before the first
// replacement.
SearchCatalog::SearchCatalog(std::string name)
    : m_name(std::move(name))
    , m_index(std::make_shared<SearchIndex const>())
{
}

SearchCatalog::~SearchCatalog() = default;

// A failed build (an empty or duplicate id) returns its error and leaves the current index and
// generation in place; only the pointer swap is done under the lock.
std::expected<void, SearchCatalogError> SearchCatalog::replace_all(std::vector<SearchEntry> entries)
{
    // Build outside the lock: queries keep answering from the previous index meanwhile.
    auto built = build_search_index(std::move(entries), snapshot()->generation + 1);
    if (!built)
        return std::unexpected(std::move(built.error()));
    auto index = std::make_shared<SearchIndex const>(std::move(*built));
    std::lock_guard lock(m_mutex);
    m_index = std::move(index);
    return {};
}

std::expected<SearchPage, SearchCatalogError> SearchCatalog::query_page(std::string_view query,
    std::optional<std::string_view> cursor, std::size_t limit) const
{
    // One snapshot serves the whole call, so a replacement that lands midway cannot mix two
    // indexes in one page.
    auto const index = snapshot();
    std::string const normalized = normalize_search_text(query);
    std::uint64_t offset = 0;
    if (cursor) {
        auto decoded = decode_cursor(*cursor);
        if (!decoded)
            return std::unexpected(SearchCatalogError { "not a search cursor" });
        // The hash is taken over the normalised query, so any spelling that normalises to the same
        // text can reuse the cursor.
        if (decoded->generation != index->generation || decoded->query_hash != hash_query(normalized))
            return std::unexpected(SearchCatalogError { "the search cursor is stale" });
        offset = decoded->offset;
    }
    SearchPage page;
    // A zero limit returns an empty page with no cursor, after the cursor has already been
    // checked.
    if (limit == 0)
        return page;
    // offset + limit only decides whether rank_matches adds typo hits; the order it returns holds
    // every match. The loop then copies from offset until the page is full, so offset 256 with
    // limit 256 copies positions 256 to 511.
    auto const order = rank_matches(*index, normalized, offset + limit);
    for (std::size_t position = offset; position < order.size() && page.results.size() < limit; ++position)
        page.results.push_back(index->entries[order[position]].result);
    std::uint64_t const next = offset + page.results.size();
    // A next cursor is issued only while matches remain past this page.
    if (next < order.size())
        page.next_cursor = encode_cursor({ index->generation, next, hash_query(normalized) });
    return page;
}

bool SearchCatalog::cursor_is_current(std::string_view cursor) const
{
    // Only the generation is compared, not the query hash, and text that does not parse is never
    // current.
    auto decoded = decode_cursor(cursor);
    return decoded && decoded->generation == snapshot()->generation;
}

SearchStats SearchCatalog::stats() const
{
    auto const index = snapshot();
    return { index->entries.size(), index->words.size(), index->grams.size(), index->generation };
}

std::shared_ptr<SearchIndex const> SearchCatalog::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_index;
}

} // namespace vesk_ui::search::provider
