/*
 * Implements the shared fixture for tests against the MySQL test server. SetUp derives a per-test
 * name prefix, opens a connection to the environment's test server and drops anything that already
 * carries the prefix. TearDown drops those objects again if a connection was opened. run executes
 * SQL on that connection; a failure becomes a non-fatal test failure and an empty result.
 */
#include "mysql_server_test.hpp"

#include <cstdio>
#include <functional>

#include "page_query.hpp"
#include "test_servers.hpp"

namespace db_client {

namespace {

// Hashes the suite and test names and keeps the low 32 bits as eight hex digits between "t" and
// "_", ten characters that fit the 16-byte buffer. The same test gets the same prefix on every
// run, so its next SetUp drops what a crashed run left behind.
std::string test_prefix()
{
    auto const* info = testing::UnitTest::GetInstance()->current_test_info();
    auto const hash = std::hash<std::string> {}(std::string(info->test_suite_name()) + "." + info->name());
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "t%08x_", static_cast<unsigned>(hash & 0xFFFFFFFFu));
    return prefix;
}

} // namespace

// Returns an empty saved connection after a non-fatal failure, so the caller carries on with
// defaults.
SavedConnection mysql_test_server()
{
    auto saved = testing_support::test_server_connection(Engine::Mysql);
    if (!saved) {
        ADD_FAILURE() << saved.error();
        return {};
    }
    return *saved;
}

void MysqlServerTest::SetUp()
{
    m_prefix = test_prefix();
    auto saved = testing_support::test_server_connection(Engine::Mysql);
    ASSERT_TRUE(saved) << saved.error();
    auto opened = open_mysql(*saved);
    ASSERT_TRUE(opened) << opened.error();
    // The connection is stored only after opening succeeds. A failed ASSERT returns from SetUp
    // early, leaving m_connection empty so that TearDown skips the cleanup.
    m_connection.emplace(std::move(*opened));
    drop_own_objects();
}

void MysqlServerTest::TearDown()
{
    if (m_connection)
        drop_own_objects();
}

QueryResult MysqlServerTest::run(std::string_view sql)
{
    auto outcome = execute(*m_connection, sql);
    EXPECT_TRUE(outcome) << sql << ": " << outcome.error();
    // Gives an empty result on failure so set-up code can continue and report further problems.
    return outcome ? std::move(*outcome) : QueryResult {};
}

void MysqlServerTest::drop_own_objects()
{
    // Names are compared with LEFT(): in LIKE the prefix's "_" would be a wildcard.
    auto const is_own = [&](std::string_view column) {
        return "LEFT(" + std::string(column) + ", " + std::to_string(m_prefix.size()) + ") = " + quote_identifier(m_prefix, '\'');
    };
    // Foreign key checks are off so that referenced tables can be dropped in any order; they are
    // turned back on at the end.
    run("SET SESSION foreign_key_checks = 0");
    auto const tables = run("SELECT table_type, table_name FROM information_schema.tables WHERE table_schema = DATABASE() AND "
        + is_own("table_name"));
    for (auto const& row : tables.rows) {
        // Views need DROP VIEW; everything else found is dropped as a table.
        bool const is_view = std::get<std::string>(row[0]) == "VIEW";
        run(std::string(is_view ? "DROP VIEW " : "DROP TABLE ") + quote_identifier(std::get<std::string>(row[1]), '`'));
    }
    auto const routines = run(
        "SELECT routine_type, routine_name FROM information_schema.routines WHERE routine_schema = DATABASE() AND "
        + is_own("routine_name"));
    for (auto const& row : routines.rows)
        run("DROP " + std::get<std::string>(row[0]) + " " + quote_identifier(std::get<std::string>(row[1]), '`'));
    run("SET SESSION foreign_key_checks = 1");
}

} // namespace db_client
