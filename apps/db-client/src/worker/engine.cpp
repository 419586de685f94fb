/*
 * Maps each Engine to its stable key, display label and default port, and creates or reads
 * SavedConnection records using those defaults. engine_by_key inverts engine_key by trying each
 * engine in turn. effective_host and effective_port apply at connect time the same defaults that
 * new_saved_connection writes into a new record.
 */
#include "engine.hpp"

namespace db_client {

std::string_view engine_key(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return "sqlite";
    case Engine::Postgres:
        return "postgres";
    case Engine::Mysql:
        return "mysql";
    }
    // The fallbacks after these switches are reached only for values outside the enum.
    return "sqlite";
}

std::string_view engine_label(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return "SQLite";
    case Engine::Postgres:
        return "PostgreSQL";
    case Engine::Mysql:
        return "MySQL";
    }
    return "SQLite";
}

std::optional<Engine> engine_by_key(std::string_view key)
{
    // The comparison is exact, so a key in a different case or an unknown key gives nullopt.
    for (Engine engine : { Engine::Sqlite, Engine::Postgres, Engine::Mysql }) {
        if (engine_key(engine) == key)
            return engine;
    }
    return std::nullopt;
}

std::uint16_t engine_default_port(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        // SQLite opens a file rather than a server, so it has no port.
        return 0;
    case Engine::Postgres:
        return 5432;
    case Engine::Mysql:
        return 3306;
    }
    return 0;
}

SavedConnection new_saved_connection(Engine engine)
{
    SavedConnection connection;
    connection.host = "localhost";
    connection.port = engine_default_port(engine);
    // Each call draws a new random id for the record.
    connection.id = Uuid::random_v4();
    connection.engine = engine;
    return connection;
}

std::string effective_host(SavedConnection const& connection)
{
    return connection.host.empty() ? std::string("localhost") : connection.host;
}

std::uint16_t effective_port(SavedConnection const& connection)
{
    return connection.port == 0 ? engine_default_port(connection.engine) : connection.port;
}

std::string connection_target_label(SavedConnection const& connection)
{
    if (connection.engine == Engine::Sqlite) {
        if (connection.file_path == ":memory:")
            return "in-memory";
        if (connection.file_path.empty())
            return "no file";
        return connection.file_path;
    }
    // Uses the stored host and port rather than the effective ones: host "db", port 5432, database
    // "app" gives "db:5432/app", while an empty host gives ":5432/app".
    return connection.host + ":" + std::to_string(connection.port) + "/" + connection.database;
}

} // namespace db_client
