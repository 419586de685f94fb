/*
 * Tests pg_connect against the shared test server and pg_connect_error_text on fixed connection
 * messages. Each connect test copies the saved test connection, breaks one part of it (password,
 * database or port) and checks the prefix that names the kind of failure. unused_port supplies a
 * loopback port with no listener, so the connection is refused rather than left waiting.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "pg_connection.hpp"
#include "pg_error.hpp"
#include "test_servers.hpp"

namespace db_client {
namespace {

// When the test server is not set up, a failure is recorded and an empty SavedConnection is
// returned, so each test fails at its own asserts.
SavedConnection test_server()
{
    auto saved = testing_support::test_server_connection(Engine::Postgres);
    EXPECT_TRUE(saved) << saved.error();
    return saved ? *saved : SavedConnection {};
}

std::size_t occurrences(std::string_view text, std::string_view needle)
{
    // Overlapping matches count too, since the search resumes one byte after each hit: "aa" in
    // "aaa" counts 2.
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

/// A loopback port that nothing listens on (bound once by the kernel's choice, then closed).
std::uint16_t unused_port()
{
    // sin_port is left zero, which asks the kernel to pick a free port; getsockname reads the
    // chosen port back in network byte order, hence ntohs.
    int const socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket_fd);
    return ntohs(address.sin_port);
}

TEST(PgConnect, ConnectsWithApplicationNameAndPreferredTls)
{
    auto connection = pg_connect(test_server());
    ASSERT_TRUE(connection) << connection.error();
    // The pg_stat_ssl row for this backend's own pid tells whether this connection uses TLS.
    auto result = execute(*connection, "SELECT current_setting('application_name'), ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->rows.size(), 1u);
    // application_name is the one pg_connect sets.
    EXPECT_EQ(result->rows[0][0], CellValue(std::string("vesk-db-client")));
    // The test server offers TLS, so sslmode "prefer" takes it.
    EXPECT_EQ(result->rows[0][1], CellValue(std::string("true")));
}

TEST(PgConnect, WrongPasswordIsADbErrorShownOnce)
{
    auto saved = test_server();
    saved.password = "not-the-password";
    auto connection = pg_connect(saved);
    ASSERT_FALSE(connection);
    EXPECT_TRUE(connection.error().starts_with("db error: ")) << connection.error();
    // libpq can list the same failure once per attempt; the text must keep it once, as the error
    // text test below checks directly.
    EXPECT_EQ(occurrences(connection.error(), "password authentication failed for user"), 1u) << connection.error();
}

TEST(PgConnect, UnknownDatabase)
{
    auto saved = test_server();
    saved.database = "nosuchdb";
    auto connection = pg_connect(saved);
    ASSERT_FALSE(connection);
    EXPECT_TRUE(connection.error().starts_with("db error: ")) << connection.error();
    EXPECT_NE(connection.error().find("database \"nosuchdb\" does not exist"), std::string::npos) << connection.error();
}

TEST(PgConnect, NothingListening)
{
    auto saved = test_server();
    saved.port = unused_port();
    auto connection = pg_connect(saved);
    ASSERT_FALSE(connection);
    EXPECT_TRUE(connection.error().starts_with("error connecting to server: ")) << connection.error();
    EXPECT_NE(connection.error().find("Connection refused"), std::string::npos) << connection.error();
}

TEST(PgConnect, MissingPasswordIsAnAuthenticationError)
{
    auto saved = test_server();
    // An empty password is expected as an authentication error, not a db error.
    saved.password.clear();
    auto connection = pg_connect(saved);
    ASSERT_FALSE(connection);
    EXPECT_TRUE(connection.error().starts_with("authentication error: ")) << connection.error();
}

TEST(PgConnectErrorText, KindsAndRepeatedAttempts)
{
    // Two identical attempt lines collapse into one, the trailing newline is dropped, and the
    // result is classed as a db error.
    std::string const twice = "connection to server at \"127.0.0.1\", port 5 failed: FATAL:  password authentication failed for user \"c\"\n"
                              "connection to server at \"127.0.0.1\", port 5 failed: FATAL:  password authentication failed for user \"c\"\n";
    EXPECT_EQ(pg_connect_error_text(twice),
        "db error: connection to server at \"127.0.0.1\", port 5 failed: FATAL:  password authentication failed for user \"c\"");
    // A newline followed by a tab is joined into one space, and a refused connection is classed as
    // an error connecting to the server.
    EXPECT_EQ(pg_connect_error_text("connection to server at \"127.0.0.1\", port 5 failed: Connection refused\n\tIs the server "
                                    "running on that host and accepting TCP/IP connections?\n"),
        "error connecting to server: connection to server at \"127.0.0.1\", port 5 failed: Connection refused Is the server "
        "running on that host and accepting TCP/IP connections?");
    // An expired timeout gets its own prefix.
    EXPECT_EQ(pg_connect_error_text("connection to server at \"10.0.0.1\", port 5 failed: timeout expired\n"),
        "timeout waiting for server: connection to server at \"10.0.0.1\", port 5 failed: timeout expired");
}

} // namespace
} // namespace db_client
