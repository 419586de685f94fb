#pragma once

#include <string_view>

// The shared document's layout:
//   ROOT."editor"          map, holder of the shared editor text
//   ROOT."editor"."sql"    text, the SQL editor's contents
//   ROOT."connections"     list of connection entries (maps)
//   ROOT."saved_queries"   list of saved-query entries (maps)
// Entries are never deleted: "removed" is their tombstone.

namespace db_client::keys {

inline constexpr std::string_view EDITOR = "editor";
inline constexpr std::string_view SQL = "sql";
inline constexpr std::string_view CONNECTIONS = "connections";
inline constexpr std::string_view SAVED_QUERIES = "saved_queries";

inline constexpr std::string_view ID = "id";
inline constexpr std::string_view NAME = "name";
inline constexpr std::string_view ENGINE = "engine";
inline constexpr std::string_view HOST = "host";
inline constexpr std::string_view PORT = "port";
inline constexpr std::string_view DATABASE = "database";
inline constexpr std::string_view USER = "user";
inline constexpr std::string_view FILE_PATH = "file_path";
inline constexpr std::string_view REMOVED = "removed";
inline constexpr std::string_view IS_SAMPLE = "is_sample";
// Optional: written only when chosen, and older copies pass over them.
inline constexpr std::string_view TLS_MODE = "tls_mode";
inline constexpr std::string_view TLS_CA_FILE = "tls_ca_file";

} // namespace db_client::keys
