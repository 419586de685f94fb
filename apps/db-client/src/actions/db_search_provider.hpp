#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "db_action_json.hpp"
#include "db_catalog.hpp"
#include "vesk_actions/door/action_address.hpp"
#include "vesk_ui/search/provider/search_provider.hpp"

namespace db_client {

/// The program's one search provider, "Database": answers the toolkit's search from the
/// published catalog. Any thread; each answer holds the catalog's read lock only long enough
/// to take the search catalog or copy a resource. Before the first successful build it finds
/// nothing, has no statistics and knows no cursor.
class DbSearchProvider final : public vesk_ui::search::provider::SearchProvider {
public:
    /// No search answers more results than this.
    static constexpr std::size_t MAX_RESULTS = 256;

    explicit DbSearchProvider(std::shared_ptr<DbCatalog const> catalog);

    std::string_view name() const override { return "Database"; }
    /// The namespace of the actions its hits run.
    std::string_view resource_namespace() const override { return DB_RESOURCE_NAMESPACE; }
    std::optional<vesk_ui::search::provider::SearchStats> stats() const;
    bool cursor_is_current(std::string_view cursor) const;
    /// The first results for a query, at most `limit` (capped at MAX_RESULTS).
    std::vector<vesk_ui::search::provider::SearchResult> search(
        std::string_view query, std::size_t limit = MAX_RESULTS) const override;
    /// One page of results, continuing after `cursor`; a stale cursor is an error.
    [[nodiscard]] std::expected<vesk_ui::search::provider::SearchPage, vesk_ui::search::provider::SearchCatalogError>
    query_page(std::string_view query, std::optional<std::string_view> cursor, std::size_t limit) const;
    /// The resource a hit's address names, when it still offers the address's verb.
    std::optional<vesk_actions::resource::Resource> resolve(
        vesk_actions::door::ActionAddress const& address) const override;

private:
    std::shared_ptr<vesk_ui::search::provider::SearchCatalog const> search_catalog() const;

    std::shared_ptr<DbCatalog const> m_catalog;
};

} // namespace db_client
