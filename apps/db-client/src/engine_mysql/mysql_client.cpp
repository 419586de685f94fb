#include "mysql_client.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <errmsg.h>
#include <openssl/crypto.h>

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

/// A cancel runs on a detached thread and may still be in its TLS handshake when the program
/// ends; OpenSSL's clean-up at exit would free what that thread is using. Asked before the
/// first connection, OpenSSL leaves its state to the end of the process.
[[maybe_unused]] int const KEEP_TLS_STATE_TO_THE_END = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);

/// The authentication methods allowed where a clear-text password must not be sent: all the
/// library knows but "mysql_clear_password" and "dialog" (which sends what it is asked, the
/// password included, as typed).
constexpr char const* NO_CLEAR_TEXT_AUTH
    = "mysql_native_password,mysql_old_password,client_ed25519,caching_sha2_password,sha256_password,auth_gssapi_client";

/// Whether the clear-text methods are refused: where the policy says so, and in "require",
/// because the library (before 3.4) goes on without TLS when the server offers none unless it
/// verifies the certificate; the session is then refused after the fact, but by then a
/// clear-text password would have been sent.
bool restricts_auth(TlsPolicy const& tls)
{
    return tls.refuse_clear_text_password || tls.mode == TlsMode::Require;
}

void apply_tls(MYSQL* mysql, TlsPolicy const& tls)
{
    my_bool const on = 1;
    char const* ca = tls.ca_file.empty() ? nullptr : tls.ca_file.c_str();
    switch (tls.mode) {
    case TlsMode::Disable:
        break;
    case TlsMode::Prefer:
        // Any TLS setting asks the library to use TLS when the server offers it.
        mysql_ssl_set(mysql, nullptr, nullptr, ca, nullptr, nullptr);
        break;
    case TlsMode::Require:
        mysql_ssl_set(mysql, nullptr, nullptr, ca, nullptr, nullptr);
        mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
        break;
    case TlsMode::VerifyCa:
    case TlsMode::VerifyFull:
        mysql_ssl_set(mysql, nullptr, nullptr, ca, nullptr, nullptr);
        mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        break;
    }
    if (restricts_auth(tls))
        mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, NO_CLEAR_TEXT_AUTH);
}

/// The library's text, led by what failed when a certificate was not accepted: the library
/// reports a host name that does not match only as a failed validation.
std::string connect_error_text(MYSQL* mysql)
{
    std::string text = error_text(mysql);
    if (mysql_errno(mysql) != CR_SSL_CONNECTION_ERROR)
        return text;
    if (text.find("Validation of SSL server certificate failed") != std::string::npos)
        return "server certificate does not match the host name: " + text;
    if (text.find("certificate") != std::string::npos)
        return "server certificate not trusted (check the CA file): " + text;
    return text;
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
    apply_tls(handle.get(), options.tls);
    if (!mysql_real_connect(handle.get(), options.host.c_str(), c_string_or_null(options.user),
            c_string_or_null(options.password), c_string_or_null(options.database), options.port, nullptr, 0)) {
        if (mysql_errno(handle.get()) == CR_PLUGIN_NOT_ALLOWED && restricts_auth(options.tls))
            return std::unexpected(std::string(CLEAR_TEXT_PASSWORD_REFUSED));
        return std::unexpected(connect_error_text(handle.get()));
    }
    bool const required = options.tls.mode != TlsMode::Disable && options.tls.mode != TlsMode::Prefer;
    if (required && !mysql_get_ssl_cipher(handle.get()))
        return std::unexpected(std::string("SSL connection error: the server does not offer TLS, which this connection requires"));
    enable_keepalives(handle.get());
    return handle;
}

Encryption mysql_encryption(MYSQL* mysql)
{
    if (!mysql_get_ssl_cipher(mysql))
        return {};
    char const* version = nullptr;
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_TLS_VERSION, &version) != 0 || !version)
        return Encryption { "TLS" };
    return Encryption { tls_protocol_label(version) };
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
