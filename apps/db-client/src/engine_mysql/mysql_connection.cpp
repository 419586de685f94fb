#include "mysql_connection.hpp"

namespace db_client {

namespace {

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

std::uint64_t MysqlConnection::connection_id() const
{
    return mysql_thread_id(m_handle.get());
}

MysqlConnectOptions mysql_connect_options(SavedConnection const& saved)
{
    return MysqlConnectOptions {
        .host = effective_host(saved),
        .port = effective_port(saved),
        .user = unless_empty(saved.user),
        .password = unless_empty(saved.password),
        .database = unless_empty(saved.database),
    };
}

std::expected<MysqlConnection, std::string> open_mysql(SavedConnection const& saved)
{
    auto options = mysql_connect_options(saved);
    auto handle = open_mysql_handle(options);
    if (!handle)
        return std::unexpected(std::move(handle.error()));
    return MysqlConnection(std::move(*handle), std::move(options));
}

} // namespace db_client
