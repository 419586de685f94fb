#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite_connection.hpp"
#include "engine.hpp"

namespace db_client {

/// The first query run in the sample workspace, and the seed of an empty shared editor.
inline constexpr std::string_view FIRST_QUERY = "SELECT al.title AS album, ar.name AS artist, al.rating, al.release_date\n"
                                                "FROM albums al\n"
                                                "JOIN artists ar ON ar.artist_id = al.artist_id\n"
                                                "ORDER BY al.rating DESC;";

/// The music-store schema: six tables, five indexes and the track_catalog view.
extern char const* const SAMPLE_SCHEMA_SCRIPT;
/// The sample rows, one INSERT per table.
extern char const* const SAMPLE_DATA_SCRIPT;

/// A fresh in-memory database filled by both scripts; rebuilt at every connect.
[[nodiscard]] std::expected<SqliteConnection, std::string> open_sample_database();

/// "Sample · chinook": SQLite, ":memory:", the is-sample flag set, a fresh id.
SavedConnection sample_connection();
/// The two demo server connections, listed but never connected at start.
std::vector<SavedConnection> demo_connections();

} // namespace db_client
