#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include <libpq-fe.h>

#include "catalog.hpp"
#include "connection_security.hpp"
#include "engine.hpp"
#include "query_result.hpp"
#include "release.hpp"
#include "server_session.hpp"
#include "pg_type.hpp"

namespace db_client {

using PgConn = std::unique_ptr<PGconn, Release<&PQfinish>>;
using PgResult = std::unique_ptr<PGresult, Release<&PQclear>>;
using PgCancelToken = std::unique_ptr<PGcancel, Release<&PQfreeCancel>>;

/// One open PostgreSQL session and the names of the types its results used so far. Worker
/// thread only; destroying it closes the session.
class PgConnection {
public:
    explicit PgConnection(PgConn connection);

    PGconn* raw() const { return m_connection.get(); }

    /// The cached type of an oid, or nullptr when it has not been resolved yet.
    PgType const* cached_type(PgOid oid) const;
    void cache_type(PgType type);

    /// Where the server placed the error of the last statement that failed, as a byte offset
    /// in the statement as sent (`trim_sql` of the text given); nothing when it named no position.
    std::optional<std::size_t> error_offset() const { return m_error_offset; }
    void set_error_offset(std::optional<std::size_t> offset) { m_error_offset = offset; }

private:
    PgConn m_connection;
    std::unordered_map<PgOid, PgType> m_types;
    std::optional<std::size_t> m_error_offset;
};

/// What cancels a PostgreSQL statement: the session's cancel token (server address, backend
/// process id, secret key). Cheap to copy; usable from any thread.
struct PgCancel {
    std::shared_ptr<PGcancel> token;
    /// The session's socket, shut down when the server stops answering.
    int socket = -1;
};

/// Connects with the client's settings: host or "localhost", port or 5432, user, password and
/// database only when not empty, a 10 s timeout, application name "vesk-db-client", the TLS
/// policy's sslmode and CA file, client encoding UTF8, DateStyle ISO, IntervalStyle postgres and
/// TCP keepalives. The error text is the kind text, ": " and libpq's message (shown once even
/// when libpq tried TLS and then plain text).
[[nodiscard]] std::expected<PgConnection, std::string> pg_connect(SavedConnection const& connection, TlsPolicy const& tls);
/// With the policy for the connection under the local-hosts setting.
[[nodiscard]] std::expected<PgConnection, std::string> pg_connect(SavedConnection const& connection);
/// Whether the session is encrypted, and with which protocol.
Encryption encryption(PgConnection const& connection);

/// Reads the tables, views, columns, keys and indexes of every user schema with five statements,
/// without row counts. Checks `stop` between the statements.
[[nodiscard]] CatalogOutcome load_structure(PgConnection& connection, StopRequested const& stop);
/// Counts the rows of `tables`: a table the statistics put above EXACT_COUNT_LIMIT rows gets
/// their estimate, any other an exact COUNT(*) bounded to 2 s. Checks `stop` between batches
/// and returns the counts found until then.
[[nodiscard]] std::vector<TableRowCount> count_rows(
    PgConnection& connection, std::vector<TableRef> const& tables, StopRequested const& stop);
/// The structure and every count at once.
[[nodiscard]] CatalogOutcome load_catalog(PgConnection& connection);
/// Runs one statement through the extended protocol, rows one at a time: binary results when
/// the decoders know every column's type, else text results.
[[nodiscard]] QueryOutcome execute(PgConnection& connection, std::string_view sql);
/// The same with `parameters` bound to $1, $2, ... (the server infers their types; binary values
/// go in binary form).
[[nodiscard]] QueryOutcome execute(PgConnection& connection, std::string_view sql, std::span<CellValue const> parameters);
inline char identifier_quote(PgConnection const&) { return '"'; }
PgCancel make_cancel_handle(PgConnection& connection);
/// Sends the protocol's cancel request from a detached thread named "db-pg-cancel".
void cancel(PgCancel const& handle);
/// Whether the session is still open and inside a transaction, as libpq last saw it.
ServerSession server_session(PgConnection const& connection);

} // namespace db_client
