/*
 * Thin helpers over the SQLite C API that prepare one statement into an owning handle, returning
 * the unparsed remainder, and read a text column strictly.
 */
#include "sqlite_statement.hpp"

namespace db_client {

std::expected<SqliteStmt, std::string> sqlite_prepare(sqlite3* db, std::string_view sql, std::string_view* tail)
{
    sqlite3_stmt* raw = nullptr;
    char const* rest = nullptr;
    int const rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &rest);
    // Owned at once so the handle is finalized on every return path; on an error SQLite leaves it
    // null.
    SqliteStmt statement(raw);
    if (rc != SQLITE_OK)
        return std::unexpected(std::string(sqlite3_errmsg(db)));
    if (tail)
        *tail = sql.substr(static_cast<std::size_t>(rest - sql.data()));
    return statement;
}

std::expected<std::string, std::string> sqlite_column_text(sqlite3_stmt* statement, int column)
{
    int const type = sqlite3_column_type(statement, column);
    if (type != SQLITE_TEXT) {
        char const* name = sqlite3_column_name(statement, column);
        // Indexed by SQLite's type codes 1 to 5, so entry 0 is never used.
        static constexpr char const* type_names[] = { "", "Integer", "Real", "Text", "Blob", "Null" };
        return std::unexpected("Invalid column type " + std::string(type_names[type]) + " at index "
            + std::to_string(column) + ", name " + (name ? name : ""));
    }
    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement, column));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

} // namespace db_client
