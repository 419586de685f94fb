#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "catalog.hpp"
#include "engine.hpp"
#include "query_result.hpp"
#include "mysql_client.hpp"
#include "server_session.hpp"

namespace db_client {

/// An open session with a MySQL or MariaDB server, with the options it was opened with so that
/// a second connection can reach the same server to stop a statement. Worker thread only.
class MysqlConnection {
public:
    MysqlConnection(MysqlHandle handle, MysqlConnectOptions options);

    MYSQL* handle() const { return m_handle.get(); }
    MysqlConnectOptions const& options() const { return m_options; }
    /// The server's id of this session: what "KILL QUERY" names.
    std::uint64_t connection_id() const;

private:
    MysqlHandle m_handle;
    MysqlConnectOptions m_options;
};

/// Stops the statement of one session from another thread: how to reach the server again and
/// which session to interrupt. Cheap to copy.
struct MysqlCancel {
    MysqlConnectOptions options;
    std::uint64_t connection_id = 0;
    /// The session's socket, shut down when the server stops answering.
    int socket = -1;
};

/// The options for a saved connection: "localhost" for an empty host, 3306 for port 0; an empty
/// user, password or database is left unset.
MysqlConnectOptions mysql_connect_options(SavedConnection const& saved, TlsPolicy const& tls);
/// With the policy for the connection under the local-hosts setting.
MysqlConnectOptions mysql_connect_options(SavedConnection const& saved);
/// Connects with `mysql_connect_options`; the library's error text on failure.
[[nodiscard]] std::expected<MysqlConnection, std::string> open_mysql(SavedConnection const& saved, TlsPolicy const& tls);
[[nodiscard]] std::expected<MysqlConnection, std::string> open_mysql(SavedConnection const& saved);
/// Whether the session is encrypted, and with which protocol.
Encryption encryption(MysqlConnection const& connection);

/// The tables, views, columns, keys and indexes of the current database, as one schema ("mysql"
/// when there is none), one statement per kind; no row counts. Checks `stop` between statements.
[[nodiscard]] CatalogOutcome load_structure(MysqlConnection& connection, StopRequested const& stop);
/// Counts the rows of `tables` (their schema is the current database): a table the statistics
/// put above EXACT_COUNT_LIMIT rows gets their estimate, any other an exact COUNT(*) bounded to
/// 2 s. Checks `stop` between counts and returns the counts found until then.
[[nodiscard]] std::vector<TableRowCount> count_rows(
    MysqlConnection& connection, std::vector<TableRef> const& tables, StopRequested const& stop);
/// The structure and every count at once.
[[nodiscard]] CatalogOutcome load_catalog(MysqlConnection& connection);
/// Runs one text-protocol statement under the common limits; further result sets are dropped.
[[nodiscard]] QueryOutcome execute(MysqlConnection& connection, std::string_view sql);
/// Runs one statement with `parameters` bound to its "?" placeholders, as a prepared statement
/// whose values are read as text; without parameters, as `execute` above.
[[nodiscard]] QueryOutcome execute(MysqlConnection& connection, std::string_view sql, std::span<CellValue const> parameters);
inline char identifier_quote(MysqlConnection const&) { return '`'; }
MysqlCancel make_cancel_handle(MysqlConnection& connection);
/// Fire and forget: a detached "db-mysql-cancel" thread sends "KILL QUERY" over a second
/// connection. Every failure is ignored; the statement itself reports the interruption.
void cancel(MysqlCancel const& handle);
/// Whether the last statement lost the connection, and whether a transaction is open.
ServerSession server_session(MysqlConnection const& connection);

} // namespace db_client
