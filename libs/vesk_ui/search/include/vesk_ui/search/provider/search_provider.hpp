#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search_result.hpp"
#include "vesk_actions/resource/action_spec.hpp"

namespace vesk_ui::search::provider {

/// A source of search hits that the toolkit's search surfaces (the command palette) ask. A
/// program implements it, or adapts its own provider to it. May be asked from any thread.
class SearchProvider {
public:
    virtual ~SearchProvider() = default;

    /// Shown as the hits' source and used as the resource label of the actions they run.
    virtual std::string_view name() const = 0;
    /// The namespace of the actions its hits run, e.g. "org.vesk.Database".
    virtual std::string_view resource_namespace() const = 0;
    /// The first hits for a query, best first, at most `limit`.
    virtual std::vector<SearchResult> search(std::string_view query, std::size_t limit) const = 0;
    /// The resource a hit's address names, while it still offers the address's verb.
    virtual std::optional<vesk_actions::resource::Resource> resolve(
        vesk_actions::door::ActionAddress const& address) const = 0;
};

} // namespace vesk_ui::search::provider
