/*
 * Answers search requests from the DbCatalog it shares with the UI thread. Each call takes the
 * current search index handle under the catalog's read lock, releases the lock, and then queries
 * through that handle. The handle keeps its index alive even if a newer build is published
 * meanwhile. Resolution instead copies a resource out of the catalog.
 */
#include "db_search_provider.hpp"

#include <algorithm>
#include <mutex>

namespace db_client {

using vesk_ui::search::provider::SearchCatalogError;
using vesk_ui::search::provider::SearchPage;

DbSearchProvider::DbSearchProvider(std::shared_ptr<DbCatalog const> catalog)
    : m_catalog(std::move(catalog))
{
}

std::optional<vesk_ui::search::provider::SearchStats> DbSearchProvider::stats() const
{
    auto const search = search_catalog();
    if (!search)
        return std::nullopt;
    return search->stats();
}

bool DbSearchProvider::cursor_is_current(std::string_view cursor) const
{
    auto const search = search_catalog();
    return search && search->cursor_is_current(cursor);
}

std::vector<vesk_ui::search::provider::SearchResult> DbSearchProvider::search(
    std::string_view query, std::size_t limit) const
{
    auto page = query_page(query, std::nullopt, limit);
    // Any query error yields an empty list rather than an error.
    if (!page)
        return {};
    return std::move(page->results);
}

std::expected<SearchPage, SearchCatalogError> DbSearchProvider::query_page(
    std::string_view query, std::optional<std::string_view> cursor, std::size_t limit) const
{
    auto const search = search_catalog();
    if (!search)
        return SearchPage {};
    // The limit is clamped, so a request for 1000 results gets at most 256.
    return search->query_page(query, cursor, std::min(limit, MAX_RESULTS));
}

std::optional<vesk_actions::resource::Resource> DbSearchProvider::resolve(
    vesk_actions::door::ActionAddress const& address) const
{
    auto resource = catalog_resource(*m_catalog, address.resource_id);
    // A resource whose current build no longer offers the verb does not resolve, even though the
    // resource itself still exists.
    if (!resource || !resource->verb(address.verb_id))
        return std::nullopt;
    return resource;
}

std::shared_ptr<vesk_ui::search::provider::SearchCatalog const> DbSearchProvider::search_catalog() const
{
    std::shared_lock lock(m_catalog->lock);
    return m_catalog->search;
}

} // namespace db_client
