#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include <mysql.h>

#include "connection_security.hpp"
#include "release.hpp"

namespace db_client {

using MysqlHandle = std::unique_ptr<MYSQL, Release<&mysql_close>>;
using MysqlResult = std::unique_ptr<MYSQL_RES, Release<&mysql_free_result>>;
using MysqlStatement = std::unique_ptr<MYSQL_STMT, Release<&mysql_stmt_close>>;

/// Where and as whom to connect. An absent user, password or database is not sent at all.
struct MysqlConnectOptions {
    std::string host;
    std::uint16_t port = 0;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> database;
    TlsPolicy tls = {};

    bool operator==(MysqlConnectOptions const&) const = default;
};

/// Opens a session over TCP (also for "localhost", so the port is honoured) with a 10 s connect
/// timeout, TCP keepalives, a day's read and a minute's write timeout, speaking utf8mb4, with
/// TLS as the policy asks. Safe to call from any thread.
[[nodiscard]] std::expected<MysqlHandle, std::string> open_mysql_handle(MysqlConnectOptions const& options);

/// Whether the session is encrypted, and with which protocol.
Encryption mysql_encryption(MYSQL* mysql);

/// The library's error text; when that is empty, the error number and SQLSTATE instead.
std::string error_text(MYSQL* mysql);
std::string error_text(MYSQL_STMT* statement);

/// Interrupts whatever session `connection_id` is running, over a second connection opened
/// with `options`. Blocks until the server has taken the "KILL QUERY"; false when it could not
/// be sent.
bool kill_query(MysqlConnectOptions const& options, std::uint64_t connection_id);

} // namespace db_client
