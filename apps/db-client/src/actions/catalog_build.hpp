#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "db_catalog.hpp"
#include "saved_query.hpp"

namespace db_client {

/// One build of the catalog before it is published: the resources by id and one search entry
/// per findable resource, in build order.
struct CatalogBuild {
    std::unordered_map<std::string, vesk_actions::resource::Resource> resources;
    std::vector<vesk_ui::search::provider::SearchEntry> entries;
};

/// The text that changes whenever an input of the build changes.
std::string catalog_fingerprint(CatalogInputs const& inputs, std::vector<SavedQuery> const& saved_queries);

/// The resources and entries of the connections, the active database, the result, the
/// transaction, the history and the saved queries. A later resource with an id already built
/// replaces the earlier one, and so does its search entry.
CatalogBuild build_catalog(CatalogInputs const& inputs, std::vector<SavedQuery> const& saved_queries);

/// Refreshes the search index with the build's entries and, when that succeeds, publishes the
/// build under the fingerprint; otherwise records and returns the error, keeping the previous build.
[[nodiscard]] std::expected<void, std::string> publish_catalog(
    DbCatalog& catalog, std::string fingerprint, CatalogBuild build);

} // namespace db_client
