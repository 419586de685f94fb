#include "mysql_client.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace db_client {

namespace {

char const* c_string_or_null(std::optional<std::string> const& text)
{
    return text ? text->c_str() : nullptr;
}

std::string fallback_error_text(unsigned int number, char const* sqlstate)
{
    return "MySQL error " + std::to_string(number) + " (SQLSTATE " + (sqlstate ? sqlstate : "HY000") + ")";
}

/// Probes an idle connection after 30 s, every 10 s, three times; unacknowledged data ends it
/// after 60 s.
void enable_keepalives(MYSQL* mysql)
{
    int socket = -1;
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_SOCKET, &socket) != 0 || socket < 0)
        return;
    int const on = 1;
    int const idle = 30;
    int const interval = 10;
    int const count = 3;
    unsigned int const user_timeout_ms = 60000;
    (void)setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    (void)setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    (void)setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    (void)setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    (void)setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &user_timeout_ms, sizeof user_timeout_ms);
}

} // namespace

std::expected<MysqlHandle, std::string> open_mysql_handle(MysqlConnectOptions const& options)
{
    MysqlHandle handle(mysql_init(nullptr));
    if (!handle)
        return std::unexpected(std::string("MySQL client library could not start a connection"));
    unsigned int const timeout_seconds = 10;
    unsigned int const protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(handle.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout_seconds);
    // The library would take "localhost" to mean its default socket file and ignore the port.
    mysql_optionsv(handle.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(handle.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // A long query sends nothing until it ends, so reads may wait a day; a server that stops
    // taking data fails a write within a minute, and keepalives find a vanished peer.
    unsigned int const read_timeout_seconds = 86400;
    unsigned int const write_timeout_seconds = 60;
    mysql_optionsv(handle.get(), MYSQL_OPT_READ_TIMEOUT, &read_timeout_seconds);
    mysql_optionsv(handle.get(), MYSQL_OPT_WRITE_TIMEOUT, &write_timeout_seconds);
    if (!mysql_real_connect(handle.get(), options.host.c_str(), c_string_or_null(options.user),
            c_string_or_null(options.password), c_string_or_null(options.database), options.port, nullptr, 0))
        return std::unexpected(error_text(handle.get()));
    enable_keepalives(handle.get());
    return handle;
}

std::string error_text(MYSQL* mysql)
{
    char const* text = mysql_error(mysql);
    if (text && *text)
        return text;
    return fallback_error_text(mysql_errno(mysql), mysql_sqlstate(mysql));
}

std::string error_text(MYSQL_STMT* statement)
{
    char const* text = mysql_stmt_error(statement);
    if (text && *text)
        return text;
    return fallback_error_text(mysql_stmt_errno(statement), mysql_stmt_sqlstate(statement));
}

bool kill_query(MysqlConnectOptions const& options, std::uint64_t connection_id)
{
    auto killer = open_mysql_handle(options);
    if (!killer)
        return false;
    std::string const sql = "KILL QUERY " + std::to_string(connection_id);
    return mysql_real_query(killer->get(), sql.data(), sql.size()) == 0;
}

} // namespace db_client
