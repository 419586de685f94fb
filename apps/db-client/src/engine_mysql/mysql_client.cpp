#include "mysql_client.hpp"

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
    if (!mysql_real_connect(handle.get(), options.host.c_str(), c_string_or_null(options.user),
            c_string_or_null(options.password), c_string_or_null(options.database), options.port, nullptr, 0))
        return std::unexpected(error_text(handle.get()));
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
