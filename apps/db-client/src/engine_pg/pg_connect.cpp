#include "pg_connection.hpp"
#include "pg_error.hpp"

#include <vector>

namespace db_client {

namespace {

/// Server notices ("NOTICE: ...") would go to stderr by default; the program logs nothing.
void ignore_notice(void*, char const*) { }

} // namespace

PgConnection::PgConnection(PgConn connection)
    : m_connection(std::move(connection))
{
    // The built-in scalar types and their arrays need no look-up.
    for (auto& type : builtin_pg_types())
        cache_type(std::move(type));
}

PgType const* PgConnection::cached_type(PgOid oid) const
{
    auto found = m_types.find(oid);
    return found == m_types.end() ? nullptr : &found->second;
}

void PgConnection::cache_type(PgType type)
{
    PgOid const oid = type.oid;
    m_types.insert_or_assign(oid, std::move(type));
}

std::expected<PgConnection, std::string> pg_connect(SavedConnection const& connection)
{
    std::string const host = effective_host(connection);
    std::string const port = std::to_string(effective_port(connection));
    std::vector<char const*> keys { "host", "port" };
    std::vector<char const*> values { host.c_str(), port.c_str() };
    auto add = [&](char const* key, std::string const& value) {
        if (value.empty())
            return;
        keys.push_back(key);
        values.push_back(value.c_str());
    };
    add("user", connection.user);
    add("password", connection.password);
    add("dbname", connection.database);
    // Results read as text expect ISO dates and the standard interval form, whatever the server's
    // defaults; as startup options they also survive a RESET ALL. TCP keepalives probe an idle
    // wait (a long query sends nothing) and data left unacknowledged for 60 s ends the
    // connection: a vanished server or route is noticed within about a minute, while a query
    // that is only slow is never cut.
    keys.insert(keys.end(), { "connect_timeout", "application_name", "sslmode", "client_encoding", "options",
                                "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                                "tcp_user_timeout", nullptr });
    values.insert(values.end(), { "10", "vesk-db-client", "prefer", "UTF8", "-c DateStyle=ISO -c IntervalStyle=postgres",
                                    "1", "30", "10", "3", "60000", nullptr });
    PgConn raw(PQconnectdbParams(keys.data(), values.data(), 0));
    if (!raw)
        return std::unexpected(std::string("error connecting to server: out of memory"));
    if (PQstatus(raw.get()) != CONNECTION_OK)
        return std::unexpected(pg_connect_error_text(PQerrorMessage(raw.get())));
    PQsetNoticeProcessor(raw.get(), ignore_notice, nullptr);
    return PgConnection(std::move(raw));
}

} // namespace db_client
