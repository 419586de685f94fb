#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalog.hpp"
#include "query_result.hpp"
#include "server_session.hpp"

struct sqlite3;

namespace db_client {

/// The connection's interrupt handle, shared with every cancel handle made from it. It guards
/// the database pointer with its own lock, so an interrupt racing the close is harmless.
class SqliteInterrupt {
public:
    explicit SqliteInterrupt(sqlite3* db);
    /// Interrupts the running statement; does nothing once the connection is closed.
    void interrupt();
    /// Called by the connection just before it closes the database.
    void detach();

private:
    std::mutex m_mutex;
    sqlite3* m_db;
};

/// An open SQLite database. Worker thread only.
class SqliteConnection {
public:
    SqliteConnection(sqlite3* db);
    SqliteConnection(SqliteConnection&&) noexcept = default;
    SqliteConnection& operator=(SqliteConnection&&) noexcept = default;
    ~SqliteConnection();

    sqlite3* db() const { return m_db.get(); }
    std::shared_ptr<SqliteInterrupt> const& interrupt_handle() const { return m_interrupt; }

    /// Where SQLite placed the error of the last statement that failed to prepare, as a byte
    /// offset in the statement as sent (`trim_sql` of the text given); nothing when it named no
    /// position.
    std::optional<std::size_t> error_offset() const { return m_error_offset; }
    void set_error_offset(std::optional<std::size_t> offset) { m_error_offset = offset; }

private:
    struct Close {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Close> m_db;
    std::shared_ptr<SqliteInterrupt> m_interrupt;
    std::optional<std::size_t> m_error_offset;
};

struct SqliteCancel {
    std::shared_ptr<SqliteInterrupt> interrupt;
};

/// Opens (creating when missing, URI names accepted) with a 5000 ms busy timeout.
[[nodiscard]] std::expected<SqliteConnection, std::string> sqlite_open(std::string const& path);
/// Runs a script of several statements (used for the sample database).
[[nodiscard]] std::expected<void, std::string> sqlite_run_script(SqliteConnection& connection, char const* script);

/// The tables and views of "main" with columns, keys and indexes; no row counts. Checks `stop`
/// between tables.
[[nodiscard]] CatalogOutcome load_structure(SqliteConnection& connection, StopRequested const& stop);
/// Exact counts of `tables`; checks `stop` between counts and returns those found until then.
[[nodiscard]] std::vector<TableRowCount> count_rows(
    SqliteConnection& connection, std::vector<TableRef> const& tables, StopRequested const& stop);
/// The structure and every count at once.
[[nodiscard]] CatalogOutcome load_catalog(SqliteConnection& connection);
[[nodiscard]] QueryOutcome execute(SqliteConnection& connection, std::string_view sql);
/// Runs one statement with `parameters` bound to its placeholders, in order.
[[nodiscard]] QueryOutcome execute(SqliteConnection& connection, std::string_view sql, std::span<CellValue const> parameters);
inline char identifier_quote(SqliteConnection const&) { return '"'; }
SqliteCancel make_cancel_handle(SqliteConnection& connection);
void cancel(SqliteCancel const& handle);
/// Whether a transaction is open (the database is out of autocommit mode); never lost.
ServerSession server_session(SqliteConnection const& connection);

} // namespace db_client
