/*
 * Tests the cap of 1000 rows on a result and what the engine does with the rows beyond it. A plain
 * query is abandoned. A procedure, or a query inside a transaction, is read on so that its work
 * and the transaction survive. After each, the fixture's connection must still answer SELECT 7,
 * checked by a small helper.
 */
#include "mysql_server_test.hpp"

namespace db_client {
namespace {

class MysqlRowLimit : public MysqlServerTest {
protected:
    void expect_usable()
    {
        EXPECT_EQ(run("SELECT 7").rows, (std::vector<Row> { { std::int64_t { 7 } } }));
    }
};

TEST_F(MysqlRowLimit, KeepsAThousandRowsAndMarksOnlyALongerResultTruncated)
{
    // Repeated: the server has often sent the last row before the engine stops reading.
    for (int round = 0; round < 5; ++round) {
        auto const exact = run("SELECT seq FROM seq_1_to_1000");
        // Exactly 1000 rows is not marked truncated.
        EXPECT_EQ(exact.rows.size(), 1000u);
        EXPECT_FALSE(exact.truncated);
        auto const longer = run("SELECT seq FROM seq_1_to_1001");
        ASSERT_EQ(longer.rows.size(), 1000u);
        // 1001 rows is truncated, keeping rows 1 through 1000.
        EXPECT_TRUE(longer.truncated);
        EXPECT_EQ(longer.rows.back(), (Row { std::int64_t { 1000 } }));
        expect_usable();
    }
}

TEST_F(MysqlRowLimit, APlainQueryIsAbandonedInsteadOfReadToItsEnd)
{
    // A hundred billion rows: reading them to the end would outlast the test's time limit.
    auto const result = run("SELECT seq FROM seq_1_to_100000000000");
    // The limit still holds, and the session answers at once, so the rest was not read.
    EXPECT_EQ(result.rows.size(), 1000u);
    EXPECT_TRUE(result.truncated);
    expect_usable();
}

TEST_F(MysqlRowLimit, AProcedureIsReadToItsEndSoItsWorkIsDone)
{
    auto const log = name("log");
    auto const procedure = name("rows_then_log");
    run("CREATE TABLE " + log + " (note VARCHAR(20))");
    run("CREATE PROCEDURE " + procedure + " () BEGIN SELECT seq FROM seq_1_to_2000000; INSERT INTO " + log
        + " VALUES ('done'); END");
    // The procedure's INSERT after its SELECT runs only if the rows beyond the limit are read; the
    // logged row proves it.
    auto const result = run("CALL " + procedure + "()");
    EXPECT_EQ(result.rows.size(), 1000u);
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(run("SELECT note FROM " + log).rows, (std::vector<Row> { { std::string("done") } }));
}

TEST_F(MysqlRowLimit, InsideATransactionTheResultIsDrainedAndTheTransactionGoesOn)
{
    auto const table = name("pending");
    run("CREATE TABLE " + table + " (id INT) ENGINE=InnoDB");
    run("BEGIN");
    run("INSERT INTO " + table + " VALUES (1)");
    auto const result = run("SELECT seq FROM seq_1_to_200000");
    EXPECT_EQ(result.rows.size(), 1000u);
    EXPECT_TRUE(result.truncated);
    // The row inserted earlier in the open transaction is still visible, so draining did not reset
    // the session or roll the transaction back.
    EXPECT_EQ(run("SELECT COUNT(*) FROM " + table).rows, (std::vector<Row> { { std::int64_t { 1 } } }));
    run("COMMIT");
    // After COMMIT no transaction is open, and the row remains.
    EXPECT_EQ(run("SELECT @@in_transaction").rows, (std::vector<Row> { { std::int64_t { 0 } } }));
    EXPECT_EQ(run("SELECT COUNT(*) FROM " + table).rows, (std::vector<Row> { { std::int64_t { 1 } } }));
}

} // namespace
} // namespace db_client
