#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tls_mode.hpp"
#include "uuid.hpp"

namespace db_client {

/// The database kinds, in their fixed order.
enum class Engine : std::uint8_t { Sqlite = 0, Postgres = 1, Mysql = 2 };

std::string_view engine_key(Engine engine);
std::string_view engine_label(Engine engine);
/// The engine whose key this is.
std::optional<Engine> engine_by_key(std::string_view key);
/// The port a new connection of this engine starts with (0 for SQLite).
std::uint16_t engine_default_port(Engine engine);

/// One saved connection and what an engine is given to connect.
struct SavedConnection {
    std::string name;
    std::string host;
    std::string database;
    std::string user;
    /// In memory only: filled from the session's password store just before connecting.
    std::string password;
    std::string file_path;
    /// The CA file that verifies the server's certificate; empty for the library's default.
    std::string tls_ca_file;
    Uuid id;
    std::uint16_t port = 0;
    bool is_sample = false;
    Engine engine = Engine::Sqlite;
    /// Absent when never chosen: the default then depends on whether the server is local.
    std::optional<TlsMode> tls_mode;

    bool operator==(SavedConnection const&) const = default;
};

/// A new record as the connection dialog starts it: host "localhost", the engine's default
/// port and a fresh random id.
SavedConnection new_saved_connection(Engine engine);

/// The host a server engine connects to: the stored one, or "localhost" when empty.
std::string effective_host(SavedConnection const& connection);
/// The port a server engine connects to: the stored one, or the engine's default when 0.
std::uint16_t effective_port(SavedConnection const& connection);

/// The short text naming where a connection points: host:port/database, or for SQLite the
/// file path, "in-memory" or "no file".
std::string connection_target_label(SavedConnection const& connection);

} // namespace db_client
