#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "catalog.hpp"
#include "connection_security.hpp"
#include "engine.hpp"
#include "page_query.hpp"
#include "query_result.hpp"
#include "server_session.hpp"

namespace db_client {

/// Ties a query, its reply and its cancellation together.
struct QueryIdentity {
    Uuid connection_id;
    std::uint64_t query_id = 0;

    bool operator==(QueryIdentity const&) const = default;
};

namespace request {

/// Open the connection (password filled in) in place of the current one.
struct Connect {
    SavedConnection connection;
};
struct Execute {
    std::string sql;
    Uuid connection_id;
    std::uint64_t query_id = 0;
};
/// One page of a table the Data tab browses.
struct FetchPage {
    PageRequest page;
    Uuid connection_id;
    std::uint64_t request_id = 0;
};
struct Shutdown { };
/// Background: read the structure of the catalog again (no row counts).
struct LoadCatalog {
    Uuid connection_id;
    std::uint64_t request_id = 0;
};
/// Background: count the rows of these tables.
struct CountRows {
    std::vector<TableRef> tables;
    Uuid connection_id;
    std::uint64_t request_id = 0;
};

} // namespace request

/// Session manager to worker.
using DbRequest = std::variant<request::Connect, request::Execute, request::FetchPage, request::Shutdown,
    request::LoadCatalog, request::CountRows>;

/// Whether background work (a catalog reload, row counts) gives the connection up, between its
/// statements, when this request waits behind it: every request does but a count, so counts
/// never stop each other.
bool preempts_background(DbRequest const& request);

namespace reply {

struct Connected {
    std::string connection_name;
    /// Empty when reading the catalog failed.
    Catalog catalog;
    Uuid connection_id;
    Encryption encryption;
};
struct ConnectFailed {
    std::string connection_name;
    std::string error;
    Uuid connection_id;
};
struct Executed {
    QueryOutcome outcome;
    /// The server session as the statement left it.
    ServerSession server_session;
    Uuid connection_id;
    std::uint64_t query_id = 0;
    /// For a failure: where in the statement the server placed the error, as a byte offset.
    std::optional<std::size_t> error_offset;
};
struct PageFetched {
    PageOutcome outcome;
    Uuid connection_id;
    std::uint64_t request_id = 0;
};

struct CatalogLoaded {
    CatalogOutcome outcome;
    Uuid connection_id;
    std::uint64_t request_id = 0;
    /// How long reading took on the worker.
    std::uint64_t elapsed_ms = 0;
    /// True when it stopped for newer work; the outcome is then an error.
    bool stopped = false;
};
struct RowsCounted {
    /// Fewer than asked when it stopped.
    std::vector<TableRowCount> counts;
    Uuid connection_id;
    std::uint64_t request_id = 0;
    bool stopped = false;
};

} // namespace reply

/// Worker to session manager.
using DbReply = std::variant<reply::Connected, reply::ConnectFailed, reply::Executed, reply::PageFetched,
    reply::CatalogLoaded, reply::RowsCounted>;

} // namespace db_client
