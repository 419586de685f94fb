#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "session.hpp"
#include "vesk_actions/resource/action_spec.hpp"
#include "vesk_doc/document.hpp"
#include "vesk_ui/search/provider/search_catalog.hpp"

namespace db_client {

/// What the action catalog is built from. Nothing here is kept past the call.
struct CatalogInputs {
    Session const& session;
    vesk_doc::Document const& document;
    /// The shared editor text (`read_editor_sql`).
    std::string_view editor_sql;
    /// Off in the sample workspace, whose connections stay local.
    bool connection_edits_allowed = false;
};

/// The published action catalog: the fingerprint, resources and search index of the last
/// successful build, and the last refresh error. The UI thread rebuilds it; the search provider
/// reads it from any thread. Every member is guarded by `lock`; use the functions below.
struct DbCatalog {
    mutable std::shared_mutex lock;
    std::optional<std::string> fingerprint;
    std::unordered_map<std::string, vesk_actions::resource::Resource> resources;
    /// Present once a build has succeeded; the same catalog is refreshed by every later build.
    std::shared_ptr<vesk_ui::search::provider::SearchCatalog> search;
    std::optional<std::string> last_error;
};

/// Rebuilds the resources and the search index when an input changed since the last successful
/// build; an unchanged frame costs one pass over the inputs. A failed index refresh keeps the
/// previous build and fails with "Database search index refresh failed: " and the index's error;
/// the next call tries again. UI thread only.
[[nodiscard]] std::expected<void, std::string> refresh_catalog(DbCatalog& catalog, CatalogInputs const& inputs);

/// A copy of the resource with this id from the last successful build.
std::optional<vesk_actions::resource::Resource> catalog_resource(DbCatalog const& catalog, std::string_view id);

/// The workspace itself ("database"), built afresh on every call: Run SQL, Save current query
/// while the editor holds more than white space, and Export… of the current result.
vesk_actions::resource::Resource workspace_resource(CatalogInputs const& inputs);

} // namespace db_client
