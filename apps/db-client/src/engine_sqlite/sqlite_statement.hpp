#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "release.hpp"

namespace db_client {

using SqliteStmt = std::unique_ptr<sqlite3_stmt, Release<&sqlite3_finalize>>;

/// Prepares the first statement of `sql`; `tail` receives what follows it.
[[nodiscard]] std::expected<SqliteStmt, std::string> sqlite_prepare(sqlite3* db, std::string_view sql, std::string_view* tail = nullptr);

/// Reads a text column; NULL (or anything that is not text) is a conversion error.
[[nodiscard]] std::expected<std::string, std::string> sqlite_column_text(sqlite3_stmt* statement, int column);

} // namespace db_client
