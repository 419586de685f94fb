/*
 * Tests how a saved MySQL connection becomes connect options and what opening one does against the
 * test server. Option defaults are checked without a server. The other tests open the test
 * server's saved connection, reach it through the live-connection variant, or spoil one field and
 * expect the client library's error text. A helper finds a loopback port with no listener for the
 * refused-connection case.
 */
#include "mysql_server_test.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>

namespace db_client {
namespace {

using testing::HasSubstr;

/// A loopback port nothing listens on: bound once to learn a free one, then released.
std::uint16_t closed_port()
{
    int const fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the zeroed address lets the kernel pick a free port; getsockname then reads back
    // which one it chose.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // Closing releases the port, so a connection to it is refused unless something else takes it
    // first.
    close(fd);
    return ntohs(address.sin_port);
}

TEST(MysqlConnectOptions, DefaultsStandInForEmptyFieldsAndEmptyTextsStayUnset)
{
    SavedConnection saved;
    saved.engine = Engine::Mysql;
    // An empty saved connection becomes localhost on port 3306, with user, password and database
    // left unset and no TLS policy.
    EXPECT_EQ(mysql_connect_options(saved), (MysqlConnectOptions { "localhost", 3306, {}, {}, {} }));

    saved.host = "db.internal";
    saved.port = 3307;
    saved.user = "ana";
    saved.password = "pw";
    saved.database = "shop";
    // A host elsewhere requires TLS unless a mode was chosen.
    EXPECT_EQ(mysql_connect_options(saved),
        (MysqlConnectOptions { "db.internal", 3307, "ana", "pw", "shop", TlsPolicy { TlsMode::Require } }));
}

// Checks that "localhost" goes over TCP to the saved port: SELECT @@port must return that same
// port.
TEST(MysqlConnect, LocalhostReachesTheGivenPortOverTcp)
{
    auto saved = mysql_test_server();
    saved.host = "localhost";
    auto opened = open_mysql(saved);
    ASSERT_TRUE(opened) << opened.error();
    auto outcome = execute(*opened, "SELECT @@port");
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->rows, (std::vector<Row> { { std::int64_t { saved.port } } }));
}

TEST(MysqlConnect, DispatchesThroughTheLiveConnection)
{
    auto live = connect(mysql_test_server());
    ASSERT_TRUE(live) << live.error();
    // connect() yields the MySQL alternative of the variant, and its cancel handle is the MySQL
    // one.
    EXPECT_TRUE(std::holds_alternative<MysqlConnection>(*live));
    EXPECT_TRUE(std::holds_alternative<MysqlCancel>(make_cancel_handle(*live)));
    auto outcome = execute(*live, "SELECT 'through the variant'");
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->rows, (std::vector<Row> { { std::string("through the variant") } }));
}

// Each case has a name for gtest output, a function that changes one field of the working test
// connection, and a text the error must contain.
struct FailureCase {
    char const* name;
    void (*spoil)(SavedConnection&);
    char const* error;

    friend void PrintTo(FailureCase const& value, std::ostream* out) { *out << value.name; }
};

class MysqlConnectFailure : public testing::TestWithParam<FailureCase> { };

TEST_P(MysqlConnectFailure, ReportsTheLibrarysText)
{
    auto saved = mysql_test_server();
    GetParam().spoil(saved);
    auto opened = open_mysql(saved);
    ASSERT_FALSE(opened);
    EXPECT_THAT(opened.error(), HasSubstr(GetParam().error));
}

// Wrong password, a port nothing listens on, and a database the test user has no rights to. The
// last lambda names each generated test after its case.
INSTANTIATE_TEST_SUITE_P(Cases, MysqlConnectFailure,
    testing::Values(
        FailureCase { "wrong_password", [](SavedConnection& saved) { saved.password += "-wrong"; },
            "Access denied for user" },
        FailureCase { "refused_port", [](SavedConnection& saved) { saved.port = closed_port(); },
            "Can't connect to server on '127.0.0.1'" },
        FailureCase { "database_without_rights", [](SavedConnection& saved) { saved.database = "mysql"; },
            "to database 'mysql'" }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client
