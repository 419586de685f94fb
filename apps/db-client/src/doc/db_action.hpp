#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine.hpp"

namespace db_client {

// The replicated edits of the shared lists. Every id is a UUID in its lower-case hyphenated
// text form; engine is an Engine key ("sqlite", "postgres", "mysql").

struct AddConnection {
    std::string id;
    std::string name;
    std::string engine;
    std::string host;
    std::uint32_t port = 0;
    std::string database;
    std::string user;
    std::string file_path;
    /// A TlsMode key; absent when never chosen.
    std::optional<std::string> tls_mode = std::nullopt;
    std::optional<std::string> tls_ca_file = std::nullopt;

    bool operator==(AddConnection const&) const = default;
};

struct RemoveConnection {
    std::string id;

    bool operator==(RemoveConnection const&) const = default;
};

struct RenameConnection {
    std::string id;
    std::string name;

    bool operator==(RenameConnection const&) const = default;
};

struct SaveQuery {
    std::string id;
    std::string name;
    std::string sql;

    bool operator==(SaveQuery const&) const = default;
};

struct RemoveQuery {
    std::string id;

    bool operator==(RemoveQuery const&) const = default;
};

/// The alternatives in their fixed order (the order is the variant index).
using DbAction = std::variant<AddConnection, RemoveConnection, RenameConnection, SaveQuery, RemoveQuery>;

/// The action that saves a connection: its fields without the password, which never leaves
/// this device.
AddConnection add_connection_from(SavedConnection const& connection);

} // namespace db_client
