/*
 * Keeps the published action catalog current. `refresh_catalog` fingerprints the inputs and
 * rebuilds only when the fingerprint differs from the last successful build. `publish_catalog`
 * loads the new entries into the search index, then swaps in the fingerprint and resources under
 * the write lock. `catalog_resource` copies one resource out under the read lock. A failed index
 * load leaves the old fingerprint, resources and index handle in place and records the error.
 */
#include "db_catalog.hpp"

#include <mutex>

#include "catalog_build.hpp"
#include "document_reads.hpp"

namespace db_client {

std::expected<void, std::string> refresh_catalog(DbCatalog& catalog, CatalogInputs const& inputs)
{
    auto const saved_queries = read_saved_queries(inputs.document);
    std::string fingerprint = catalog_fingerprint(inputs, saved_queries);
    {
        std::shared_lock lock(catalog.lock);
        // An absent stored fingerprint never equals a computed one, so the first call always
        // builds.
        if (catalog.search && catalog.fingerprint == fingerprint)
            return {};
    }
    return publish_catalog(catalog, std::move(fingerprint), build_catalog(inputs, saved_queries));
}

std::expected<void, std::string> publish_catalog(DbCatalog& catalog, std::string fingerprint, CatalogBuild build)
{
    // Only the UI thread writes, so the handle read here is still the stored one below.
    std::shared_ptr<vesk_ui::search::provider::SearchCatalog> search;
    {
        std::shared_lock lock(catalog.lock);
        search = catalog.search;
    }
    if (!search)
        search = std::make_shared<vesk_ui::search::provider::SearchCatalog>("Database");
    // The index is filled outside the lock, so searches keep reading while it loads. On failure
    // the stored fingerprint stays unchanged, so the next refresh rebuilds.
    if (auto refreshed = search->replace_all(std::move(build.entries)); !refreshed) {
        std::string error = "Database search index refresh failed: " + refreshed.error().text;
        std::unique_lock lock(catalog.lock);
        catalog.last_error = error;
        return std::unexpected(std::move(error));
    }
    auto retired = std::move(build.resources);
    {
        std::unique_lock lock(catalog.lock);
        catalog.fingerprint = std::move(fingerprint);
        std::swap(catalog.resources, retired);
        catalog.search = std::move(search);
        catalog.last_error.reset();
    }
    // The previous resources are freed here, outside the lock.
    return {};
}

std::optional<vesk_actions::resource::Resource> catalog_resource(DbCatalog const& catalog, std::string_view id)
{
    std::shared_lock lock(catalog.lock);
    // The map is keyed by std::string, so the id is copied to look it up. The returned resource is
    // a copy taken while the read lock is held.
    auto const found = catalog.resources.find(std::string(id));
    if (found == catalog.resources.end())
        return std::nullopt;
    return found->second;
}

} // namespace db_client
