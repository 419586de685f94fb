/*
 * Builds connection records for the throwaway test servers from DBTEST_* environment variables, so
 * tests reach a running server without any stored settings. test_server_connection picks the port
 * variable by engine and needs both a port and a password before it builds anything. It then
 * parses the port strictly; user and database may stay empty. test_tls_file places a name under
 * the tls folder of the state directory.
 */
#include "test_servers.hpp"

#include <charconv>
#include <cstdlib>

namespace db_client::testing_support {

namespace {

std::string environment(char const* name)
{
    // getenv gives null for an unset variable; mapping that to an empty string lets callers treat
    // unset and empty alike.
    char const* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::expected<SavedConnection, std::string> test_server_connection(Engine engine)
{
    // Every engine other than Postgres, SQLite included, reads the MySQL port variable.
    char const* port_variable = engine == Engine::Postgres ? "DBTEST_PG_PORT" : "DBTEST_MY_PORT";
    std::string const port_text = environment(port_variable);
    std::string const password = environment("DBTEST_PASSWORD");
    if (port_text.empty() || password.empty())
        return std::unexpected(std::string("no test server: ") + port_variable
            + " and DBTEST_PASSWORD are not set (run the tests through ./dev test)");
    auto connection = new_saved_connection(engine);
    connection.name = std::string(engine_label(engine)) + " test server";
    connection.host = "127.0.0.1";
    std::uint16_t port = 0;
    // from_chars reports result_out_of_range for text beyond the uint16 range, such as "70000".
    // The end check refuses trailing text, such as "5432x", which from_chars alone would read as
    // 5432.
    auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (error != std::errc {} || end != port_text.data() + port_text.size())
        return std::unexpected(std::string(port_variable) + " is not a port: " + port_text);
    connection.port = port;
    connection.user = environment("DBTEST_USER");
    connection.password = password;
    connection.database = environment("DBTEST_DATABASE");
    return connection;
}

std::string test_tls_file(std::string_view name)
{
    // With DBTEST_STATE unset, the path starts at "/tls/".
    return environment("DBTEST_STATE") + "/tls/" + std::string(name);
}

} // namespace db_client::testing_support
