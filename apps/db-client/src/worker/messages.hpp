#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "catalog.hpp"
#include "engine.hpp"
#include "query_result.hpp"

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
struct FetchPage {
    std::string schema;
    std::string table;
    Uuid connection_id;
    std::uint64_t limit = 0;
    std::uint64_t offset = 0;
};
struct Shutdown { };

} // namespace request

/// Session manager to worker.
using DbRequest = std::variant<request::Connect, request::Execute, request::FetchPage, request::Shutdown>;

namespace reply {

struct Connected {
    std::string connection_name;
    /// Empty when reading the catalog failed.
    Catalog catalog;
    Uuid connection_id;
};
struct ConnectFailed {
    std::string connection_name;
    std::string error;
    Uuid connection_id;
};
struct Executed {
    QueryOutcome outcome;
    /// Present when the catalog was read again after the statement.
    std::optional<Catalog> catalog;
    Uuid connection_id;
    std::uint64_t query_id = 0;
};
struct PageFetched {
    QueryOutcome outcome;
    std::string schema;
    std::string table;
    Uuid connection_id;
    std::uint64_t offset = 0;
};

} // namespace reply

/// Worker to session manager.
using DbReply = std::variant<reply::Connected, reply::ConnectFailed, reply::Executed, reply::PageFetched>;

} // namespace db_client
