#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>

#include "clear_text_server.hpp"
#include "live_connection.hpp"
#include "mysql_server_test.hpp"
#include "test_servers.hpp"

namespace db_client {
namespace {

/// The TLS version the server sees for this session; empty when it is not encrypted.
std::string server_side_tls(MysqlConnection& connection)
{
    auto result = execute(connection, "SHOW SESSION STATUS LIKE 'Ssl_version'");
    EXPECT_TRUE(result) << result.error();
    return result && result->rows.size() == 1 ? cell_display_text(result->rows[0][1]) : "?";
}

struct TlsCase {
    char const* host;
    TlsMode mode;
    char const* ca;
    /// Empty when the connection must succeed; else a text its error must hold.
    char const* error;
};

// The test server's certificate names "localhost" only, signed by ca.crt.
TEST(MysqlTls, EachModeAgainstTheTestServer)
{
    TlsCase const cases[] = {
        { "127.0.0.1", TlsMode::Disable, "", "" },
        { "127.0.0.1", TlsMode::Prefer, "", "" },
        { "127.0.0.1", TlsMode::Require, "", "" },
        { "localhost", TlsMode::VerifyFull, "ca.crt", "" },
        { "127.0.0.1", TlsMode::VerifyFull, "ca.crt", "server certificate does not match the host name" },
        { "localhost", TlsMode::VerifyFull, "other-ca.crt", "server certificate not trusted" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + std::string(tls_mode_key(c.mode)) + " " + c.ca);
        auto saved = mysql_test_server();
        saved.host = c.host;
        saved.tls_mode = c.mode;
        saved.tls_ca_file = *c.ca ? testing_support::test_tls_file(c.ca) : "";
        auto connection = open_mysql(saved, tls_policy(saved, {}));
        if (*c.error) {
            ASSERT_FALSE(connection);
            EXPECT_NE(connection.error().find(c.error), std::string::npos) << connection.error();
            continue;
        }
        ASSERT_TRUE(connection) << connection.error();
        bool const encrypted = c.mode != TlsMode::Disable;
        EXPECT_EQ(server_side_tls(*connection), encrypted ? "TLSv1.3" : "");
        EXPECT_EQ(encryption(*connection).protocol, encrypted ? "TLS 1.3" : "");
    }
}

/// A server elsewhere that declines TLS and asks for the clear-text method gets the password
/// only from a connection set to "disabled". 127.0.0.2 counts as elsewhere through the setting.
/// "required" refuses the clear-text methods too: the library would go on without TLS.
TEST(MysqlTls, NoClearTextPasswordToARemoteServerUnlessDisabled)
{
    ASSERT_EQ(::setenv("DB_CLIENT_LOCAL_HOSTS", "localhost,127.0.0.1", 1), 0);
    struct Case {
        std::optional<TlsMode> mode;
        char const* error;
    };
    Case const cases[] = {
        { std::nullopt, "password in clear text over an unencrypted connection" },
        { TlsMode::Require, "password in clear text over an unencrypted connection" },
        // The library enforces TLS itself only where it verifies the certificate.
        { TlsMode::VerifyFull, "SSL is required" },
        { TlsMode::Prefer, "password in clear text over an unencrypted connection" },
        { TlsMode::Disable, "Access denied" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.mode ? std::string(tls_mode_key(*c.mode)) : "no mode stored");
        testing_support::ClearTextServer server("mysql", "127.0.0.2");
        auto saved = new_saved_connection(Engine::Mysql);
        saved.host = "127.0.0.2";
        saved.port = server.port();
        saved.user = "ann";
        saved.password = "s3cret-pw";
        saved.tls_mode = c.mode;
        auto connection = connect(saved);
        ASSERT_FALSE(connection);
        EXPECT_NE(connection.error().find(c.error), std::string::npos) << connection.error();
        auto const lines = server.finish();
        bool const sent = std::ranges::find(lines, "password s3cret-pw") != lines.end();
        EXPECT_EQ(sent, c.mode == TlsMode::Disable) << ::testing::PrintToString(lines);
    }
    ::unsetenv("DB_CLIENT_LOCAL_HOSTS");
}

/// "required" meeting a server without TLS: the library goes on in plain text, the session is
/// refused once open.
TEST(MysqlTls, RequiredRefusesASessionLeftUnencrypted)
{
    testing_support::ClearTextServer server("mysql-native", "127.0.0.1");
    auto saved = new_saved_connection(Engine::Mysql);
    saved.host = "127.0.0.1";
    saved.port = server.port();
    saved.user = "ann";
    saved.password = "s3cret-pw";
    saved.tls_mode = TlsMode::Require;
    auto connection = open_mysql(saved, tls_policy(saved, {}));
    ASSERT_FALSE(connection);
    EXPECT_NE(connection.error().find("does not offer TLS"), std::string::npos) << connection.error();
    saved.tls_mode = TlsMode::Prefer;
    auto plain = open_mysql(saved, tls_policy(saved, {}));
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(encryption(*plain).protocol, "");
}

} // namespace
} // namespace db_client
