/*
 * Checks that cancelling a running MySQL statement from another thread ends it with the server's
 * own interruption error and leaves the connection usable. A worker thread runs a long SLEEP on a
 * live connection. The test polls the server's process list until that connection shows the
 * statement. It then cancels through a handle made before the query began, joins the worker and
 * runs a follow-up query on the same connection.
 */
#include "mysql_server_test.hpp"

#include <chrono>
#include <thread>

namespace db_client {
namespace {

class MysqlCancelTest : public MysqlServerTest {
protected:
    /// Waits until the server shows `connection_id` running `statement`, so the kill cannot
    /// arrive before the statement does.
    void wait_until_running(std::uint64_t connection_id, std::string_view statement)
    {
        // Polls at most 500 times, 10 ms apart (about five seconds), before failing the test.
        for (int attempt = 0; attempt < 500; ++attempt) {
            auto const seen = run("SELECT COUNT(*) FROM information_schema.processlist WHERE id = "
                + std::to_string(connection_id) + " AND info = '" + std::string(statement) + "'");
            if (!seen.rows.empty() && seen.rows[0][0] == CellValue(std::int64_t { 1 }))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the statement never showed up on the server";
    }
};

TEST_F(MysqlCancelTest, KillQueryEndsTheRunningStatementWithTheServersInterruption)
{
    auto live = connect(mysql_test_server());
    ASSERT_TRUE(live) << live.error();
    auto const handle = make_cancel_handle(*live);
    std::uint64_t const connection_id = std::get<MysqlConnection>(*live).connection_id();

    QueryOutcome outcome;
    // The worker writes into `outcome` by reference; it is read only after join, so there is no
    // concurrent access.
    std::thread worker([&] { outcome = execute(*live, "SELECT SLEEP(30)"); });
    wait_until_running(connection_id, "SELECT SLEEP(30)");
    // The handle was taken before the worker started, so cancelling needs nothing from the busy
    // connection object itself.
    cancel(handle);
    worker.join();

    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "Query execution was interrupted");
    // The same connection must still answer afterwards, so the kill ended only the statement and
    // not the session.
    auto after = execute(*live, "SELECT 7");
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(after->rows, (std::vector<Row> { { std::int64_t { 7 } } }));
}

} // namespace
} // namespace db_client
