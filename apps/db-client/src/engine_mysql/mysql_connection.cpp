/*
 * Builds the connect options for a saved connection, opens a session with them and wraps the
 * handle together with those options. The single-argument forms take the TLS policy from the saved
 * connection and the local-hosts setting, then hand off to the two-argument forms.
 */
#include "mysql_connection.hpp"

namespace db_client {

namespace {

// An empty saved field becomes an absent option, not an empty string.
std::optional<std::string> unless_empty(std::string const& text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

MysqlConnection::MysqlConnection(MysqlHandle handle, MysqlConnectOptions options)
    : m_handle(std::move(handle))
    , m_options(std::move(options))
{
}

Encryption encryption(MysqlConnection const& connection)
{
    return mysql_encryption(connection.handle());
}

std::uint64_t MysqlConnection::connection_id() const
{
    return mysql_thread_id(m_handle.get());
}

MysqlConnectOptions mysql_connect_options(SavedConnection const& saved, TlsPolicy const& tls)
{
    return MysqlConnectOptions {
        .host = effective_host(saved),
        .port = effective_port(saved),
        .user = unless_empty(saved.user),
        .password = unless_empty(saved.password),
        .database = unless_empty(saved.database),
        .tls = tls,
    };
}

MysqlConnectOptions mysql_connect_options(SavedConnection const& saved)
{
    return mysql_connect_options(saved, tls_policy(saved, local_hosts_setting()));
}

std::expected<MysqlConnection, std::string> open_mysql(SavedConnection const& saved)
{
    return open_mysql(saved, tls_policy(saved, local_hosts_setting()));
}

std::expected<MysqlConnection, std::string> open_mysql(SavedConnection const& saved, TlsPolicy const& tls)
{
    auto options = mysql_connect_options(saved, tls);
    // The options are read here first and only moved into the connection afterwards, which keeps
    // them so it can reach the server again.
    auto handle = open_mysql_handle(options);
    if (!handle)
        return std::unexpected(std::move(handle.error()));
    return MysqlConnection(std::move(*handle), std::move(options));
}

} // namespace db_client
