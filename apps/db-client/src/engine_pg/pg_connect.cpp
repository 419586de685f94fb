#include "pg_connection.hpp"
#include "pg_error.hpp"

#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace db_client {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto CONNECT_TIMEOUT = std::chrono::seconds(10);

/// Server notices ("NOTICE: ...") would go to stderr by default; the program logs nothing.
void ignore_notice(void*, char const*) { }

std::uint32_t big_endian(unsigned char const* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
        | std::uint32_t(bytes[3]);
}

enum class Pending { Fine, ClearText, Incomplete, Unreadable };

/// What the server has sent and libpq has not read yet, looked at without taking it. libpq is
/// let read only whole messages, so each look starts where a message starts: a request for the
/// password in clear text (AuthenticationCleartextPassword, code 3) is found wherever it is,
/// and bytes that do not start a message in this phase mean the stream was split to hide one.
Pending pending_messages(int socket)
{
    std::vector<unsigned char> bytes(65536);
    ssize_t const got = ::recv(socket, bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT);
    if (got <= 0)
        return Pending::Fine; // nothing yet, or the end: libpq reads and reports it
    std::size_t const size = std::size_t(got);
    for (std::size_t at = 0; at < size;) {
        unsigned char const type = bytes[at];
        // Authentication, error, notice, protocol version; after the authentication is done,
        // parameters, the key data and ready-for-query.
        if (std::string_view("RENvSKZ").find(char(type)) == std::string_view::npos)
            return Pending::Unreadable;
        if (size - at < 5)
            return Pending::Incomplete;
        std::uint32_t const length = big_endian(&bytes[at + 1]);
        if (length < 4 || length > bytes.size() - 1)
            return Pending::Unreadable;
        if (size - at < 1 + std::size_t(length))
            return size == bytes.size() ? Pending::Unreadable : Pending::Incomplete;
        if (type == 'R' && length >= 8) {
            std::uint32_t const code = big_endian(&bytes[at + 5]);
            if (code == 3)
                return Pending::ClearText;
            if (code == 0)
                return Pending::Fine; // authenticated: what follows is the session's start
        }
        at += 1 + std::size_t(length);
    }
    return Pending::Fine;
}

/// Waits until the socket is ready for what libpq asked; false at the deadline.
bool wait_for(int socket, PostgresPollingStatusType wanted, Clock::time_point deadline)
{
    pollfd entry { socket, short(wanted == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0 };
    for (;;) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        int const ready = ::poll(&entry, 1, int(left));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true; // libpq finds and reports the socket's failure
    }
}

/// Connects step by step and, while the session is not encrypted, looks at the server's messages
/// before libpq reads them: a request for the password in clear text ends the attempt before
/// libpq could answer it. libpq 15 offers no setting that refuses an authentication method.
std::expected<PgConn, std::string> connect_refusing_clear_text(char const* const* keys, char const* const* values)
{
    PgConn raw(PQconnectStartParams(keys, values, 0));
    if (!raw)
        return std::unexpected(std::string("error connecting to server: out of memory"));
    auto const deadline = Clock::now() + CONNECT_TIMEOUT;
    PostgresPollingStatusType state = PQstatus(raw.get()) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    for (;;) {
        if (state == PGRES_POLLING_OK)
            return raw;
        if (state == PGRES_POLLING_FAILED)
            return std::unexpected(pg_connect_error_text(PQerrorMessage(raw.get())));
        int const socket = PQsocket(raw.get());
        if (!wait_for(socket, state, deadline))
            return std::unexpected(pg_connect_error_text("timeout expired"));
        bool const plain = !PQsslInUse(raw.get()) && !PQgssEncInUse(raw.get());
        if (state == PGRES_POLLING_READING && plain && PQstatus(raw.get()) == CONNECTION_AWAITING_RESPONSE) {
            Pending pending = pending_messages(socket);
            while (pending == Pending::Incomplete && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                pending = pending_messages(socket);
            }
            if (pending == Pending::Incomplete)
                return std::unexpected(pg_connect_error_text("timeout expired"));
            if (pending == Pending::ClearText)
                return std::unexpected("authentication error: " + std::string(CLEAR_TEXT_PASSWORD_REFUSED));
            if (pending == Pending::Unreadable)
                return std::unexpected(std::string("authentication error: the server's answer could not be read "
                                                   "before sending the password, so it was not sent"));
        }
        state = PQconnectPoll(raw.get());
    }
}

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
    return pg_connect(connection, tls_policy(connection, local_hosts_setting()));
}

std::expected<PgConnection, std::string> pg_connect(SavedConnection const& connection, TlsPolicy const& tls)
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
    add("sslrootcert", tls.ca_file);
    // Results read as text expect ISO dates and the standard interval form, whatever the server's
    // defaults; as startup options they also survive a RESET ALL. TCP keepalives probe an idle
    // wait (a long query sends nothing) and data left unacknowledged for 60 s ends the
    // connection: a vanished server or route is noticed within about a minute, while a query
    // that is only slow is never cut.
    keys.insert(keys.end(), { "connect_timeout", "application_name", "sslmode", "client_encoding", "options",
                                "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                                "tcp_user_timeout", nullptr });
    values.insert(values.end(), { "10", "vesk-db-client", tls_mode_key(tls.mode).data(), "UTF8",
                                    "-c DateStyle=ISO -c IntervalStyle=postgres", "1", "30", "10", "3", "60000", nullptr });
    PgConn raw;
    if (tls.refuse_clear_text_password) {
        auto opened = connect_refusing_clear_text(keys.data(), values.data());
        if (!opened)
            return std::unexpected(std::move(opened.error()));
        raw = std::move(*opened);
    } else {
        raw.reset(PQconnectdbParams(keys.data(), values.data(), 0));
        if (!raw)
            return std::unexpected(std::string("error connecting to server: out of memory"));
        if (PQstatus(raw.get()) != CONNECTION_OK)
            return std::unexpected(pg_connect_error_text(PQerrorMessage(raw.get())));
    }
    PQsetNoticeProcessor(raw.get(), ignore_notice, nullptr);
    return PgConnection(std::move(raw));
}

Encryption encryption(PgConnection const& connection)
{
    if (!PQsslInUse(connection.raw()))
        return {};
    char const* protocol = PQsslAttribute(connection.raw(), "protocol");
    return Encryption { tls_protocol_label(protocol ? protocol : "TLS") };
}

} // namespace db_client
