/*
 * Opens SQLite databases and lets another thread interrupt them. Each connection owns its handle
 * and shares one SqliteInterrupt with every cancel handle made from it. The destructor detaches
 * that interrupt before the handle closes, so a later cancel finds no database.
 */
#include "sqlite_connection.hpp"

#include <sqlite3.h>

namespace db_client {

SqliteInterrupt::SqliteInterrupt(sqlite3* db)
    : m_db(db)
{
}

void SqliteInterrupt::interrupt()
{
    std::lock_guard lock(m_mutex);
    // After detach the pointer is null and an interrupt does nothing; the lock keeps this from
    // racing the detach.
    if (m_db)
        sqlite3_interrupt(m_db);
}

void SqliteInterrupt::detach()
{
    std::lock_guard lock(m_mutex);
    m_db = nullptr;
}

void SqliteConnection::Close::operator()(sqlite3* db) const noexcept
{
    sqlite3_close_v2(db);
}

SqliteConnection::SqliteConnection(sqlite3* db)
    : m_db(db)
    , m_interrupt(std::make_shared<SqliteInterrupt>(db))
{
}

SqliteConnection::~SqliteConnection()
{
    // Detach first: a cancel handle may outlive the connection.
    if (m_interrupt)
        m_interrupt->detach();
}

std::expected<SqliteConnection, std::string> sqlite_open(std::string const& path)
{
    sqlite3* raw = nullptr;
    int const flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    int const rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Wrapping the handle at once means a handle returned alongside an error is still closed when
    // connection goes out of scope.
    SqliteConnection connection(raw);
    if (rc != SQLITE_OK) {
        std::string error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return std::unexpected(std::move(error));
    }
    sqlite3_busy_timeout(raw, 5000);
    // SQLite reads the file lazily; touch the schema now so that a file that is not a database
    // fails the connect instead of connecting to an empty-looking catalog.
    int const check = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // Only a file that is not a database or is corrupt fails here; other results of the check
    // still connect.
    if (check == SQLITE_NOTADB || check == SQLITE_CORRUPT)
        return std::unexpected(std::string(sqlite3_errmsg(raw)));
    return connection;
}

std::expected<void, std::string> sqlite_run_script(SqliteConnection& connection, char const* script)
{
    char* message = nullptr;
    if (sqlite3_exec(connection.db(), script, nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    std::string error = message ? message : sqlite3_errmsg(connection.db());
    // SQLite allocates the message, so it is copied before sqlite3_free releases it.
    sqlite3_free(message);
    return std::unexpected(std::move(error));
}

SqliteCancel make_cancel_handle(SqliteConnection& connection)
{
    return SqliteCancel { connection.interrupt_handle() };
}

void cancel(SqliteCancel const& handle)
{
    if (handle.interrupt)
        handle.interrupt->interrupt();
}

ServerSession server_session(SqliteConnection const& connection)
{
    return { false, sqlite3_get_autocommit(connection.db()) == 0 ? TransactionState::Open : TransactionState::None };
}

} // namespace db_client
