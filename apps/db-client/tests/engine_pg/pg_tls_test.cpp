#include <gtest/gtest.h>

#include <algorithm>

#include "clear_text_server.hpp"
#include "pg_connection.hpp"
#include "test_servers.hpp"

namespace db_client {
namespace {

SavedConnection test_server()
{
    auto saved = testing_support::test_server_connection(Engine::Postgres);
    EXPECT_TRUE(saved) << saved.error();
    return saved ? *saved : SavedConnection {};
}

/// Whether the server sees this session over TLS.
std::string server_side_ssl(PgConnection& connection)
{
    auto result = execute(connection, "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
    EXPECT_TRUE(result) << result.error();
    return result && result->rows.size() == 1 ? cell_display_text(result->rows[0][0]) : "";
}

struct TlsCase {
    char const* host;
    TlsMode mode;
    char const* ca;
    /// Empty when the connection must succeed; else a text its error must hold.
    char const* error;
};

// The test server's certificate names "localhost" only, signed by ca.crt.
TEST(PgTls, EachModeAgainstTheTestServer)
{
    TlsCase const cases[] = {
        { "127.0.0.1", TlsMode::Disable, "", "" },
        { "127.0.0.1", TlsMode::Prefer, "", "" },
        { "127.0.0.1", TlsMode::Require, "", "" },
        { "127.0.0.1", TlsMode::VerifyCa, "ca.crt", "" },
        { "localhost", TlsMode::VerifyFull, "ca.crt", "" },
        { "127.0.0.1", TlsMode::VerifyFull, "ca.crt", "server certificate does not match the host name" },
        { "localhost", TlsMode::VerifyCa, "other-ca.crt", "server certificate not trusted" },
        { "localhost", TlsMode::VerifyFull, "other-ca.crt", "server certificate not trusted" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + std::string(tls_mode_key(c.mode)) + " " + c.ca);
        auto saved = test_server();
        saved.host = c.host;
        saved.tls_mode = c.mode;
        saved.tls_ca_file = *c.ca ? testing_support::test_tls_file(c.ca) : "";
        auto connection = pg_connect(saved, tls_policy(saved, {}));
        if (*c.error) {
            ASSERT_FALSE(connection);
            EXPECT_NE(connection.error().find(c.error), std::string::npos) << connection.error();
            continue;
        }
        ASSERT_TRUE(connection) << connection.error();
        bool const encrypted = c.mode != TlsMode::Disable;
        EXPECT_EQ(server_side_ssl(*connection), encrypted ? "true" : "false");
        EXPECT_EQ(encryption(*connection).protocol, encrypted ? "TLS 1.3" : "");
    }
}

/// A server elsewhere (127.0.0.2, with only 127.0.0.1 counted as local) that declines TLS and
/// asks for the password in clear text gets it only from a connection set to "disable".
TEST(PgTls, NoClearTextPasswordToARemoteServerUnlessDisabled)
{
    LocalHosts const local { { "127.0.0.1" } };
    struct Case {
        std::optional<TlsMode> mode;
        char const* error;
        char const* server = "postgres";
    };
    Case const cases[] = {
        { std::nullopt, "SSL was required" },
        { TlsMode::Require, "SSL was required" },
        { TlsMode::Prefer, "password in clear text over an unencrypted connection" },
        // The request split in two: libpq must not be let read its first part alone.
        { TlsMode::Prefer, "password in clear text over an unencrypted connection", "postgres-split" },
        { TlsMode::Disable, "password authentication failed" },
        { TlsMode::Disable, "password authentication failed", "postgres-split" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE((c.mode ? std::string(tls_mode_key(*c.mode)) : "no mode stored") + " " + c.server);
        testing_support::ClearTextServer server(c.server, "127.0.0.2");
        auto saved = new_saved_connection(Engine::Postgres);
        saved.host = "127.0.0.2";
        saved.port = server.port();
        saved.user = "ann";
        saved.password = "s3cret-pw";
        saved.tls_mode = c.mode;
        auto connection = pg_connect(saved, tls_policy(saved, local));
        ASSERT_FALSE(connection);
        EXPECT_NE(connection.error().find(c.error), std::string::npos) << connection.error();
        auto const lines = server.finish();
        bool const sent = std::ranges::find(lines, "password s3cret-pw") != lines.end();
        EXPECT_EQ(sent, c.mode == TlsMode::Disable) << ::testing::PrintToString(lines);
    }
}

} // namespace
} // namespace db_client
