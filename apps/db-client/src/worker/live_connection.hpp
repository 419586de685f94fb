#pragma once

#include <variant>

#include "catalog.hpp"
#include "engine.hpp"
#include "page_query.hpp"
#include "query_result.hpp"

#include "mysql_connection.hpp"
#include "pg_connection.hpp"
#include "sqlite_connection.hpp"

namespace db_client {

/// An open connection, one alternative per engine. Worker thread only.
using LiveConnection = std::variant<SqliteConnection, PgConnection, MysqlConnection>;

/// Stops the statement running on a LiveConnection from another thread. Cheap to copy.
using CancelHandle = std::variant<SqliteCancel, PgCancel, MysqlCancel>;

/// Opens a connection: the sample database when the is-sample flag is set, otherwise by engine.
[[nodiscard]] std::expected<LiveConnection, std::string> connect(SavedConnection const& connection);
/// Reads the whole catalog with its row counts; any failing catalog query fails the load.
[[nodiscard]] CatalogOutcome load_catalog(LiveConnection& connection);
/// Reads the catalog without row counts, checking `stop` between statements.
[[nodiscard]] CatalogOutcome load_structure(LiveConnection& connection, StopRequested const& stop);
/// Counts the rows of `tables` (the engine's estimate for large ones), checking `stop` between
/// counts; the counts found until it stopped.
[[nodiscard]] std::vector<TableRowCount> count_rows(
    LiveConnection& connection, std::vector<TableRef> const& tables, StopRequested const& stop);
/// Runs one statement under the common limits.
[[nodiscard]] QueryOutcome execute(LiveConnection& connection, std::string_view sql);
/// Reads one page of a table with the engine's quoting and placeholders.
[[nodiscard]] PageOutcome fetch_page(LiveConnection& connection, PageRequest const& request);
/// The handle for the statement about to run.
CancelHandle make_cancel_handle(LiveConnection& connection);
/// Stops the running statement: SQLite at once on this thread, the servers on a short-lived thread.
void cancel(CancelHandle const& handle);
/// For a server that stopped answering: shuts the session's socket down, so that the statement
/// waiting on it fails at once. The caller must know the connection is still open.
void drop_connection(CancelHandle const& handle);
/// How the session is encrypted; never for SQLite.
Encryption encryption(LiveConnection const& connection);
/// Whether the connection was lost and where its transaction stands, after a statement.
ServerSession server_session(LiveConnection const& connection);
/// Where the server placed the last failed statement's error, as a byte offset in `sql`, the
/// text given to `execute`; nothing when it named no position (MySQL names only a line).
std::optional<std::size_t> error_offset(LiveConnection const& connection, std::string_view sql);

} // namespace db_client
