/*
 * Runs execute against the live test server through the PgServerTest fixture, checking the
 * QueryResult shape for queries and commands, the text and byte offset of server errors, the row
 * and cell limits, and how stopping early differs inside and outside a transaction block. run() is
 * used where a statement must succeed, and execute is called directly where an error is expected.
 * Most tests end with a simple query to show the connection is still usable.
 */
#include "pg_server_fixture.hpp"

#include <thread>

namespace db_client {
namespace {

using PgExecute = testing_support::PgServerTest;

TEST_F(PgExecute, BlankTextIsAnEmptyResult)
{
    // Whitespace-only text is not an error: it yields a default QueryResult.
    auto outcome = execute(connection(), " \n\t ");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, QueryResult {});
}

TEST_F(PgExecute, InsertReturningYieldsRowsPlainInsertYieldsAffected)
{
    run("CREATE TABLE items (id serial PRIMARY KEY, name text)");
    // RETURNING makes the statement return rows and leaves affected absent.
    auto returning = run("INSERT INTO items (name) VALUES ('a'), ('b') RETURNING id");
    EXPECT_TRUE(returning.returns_rows);
    EXPECT_FALSE(returning.affected);
    EXPECT_EQ(returning.columns, std::vector<std::string> { "id" });
    EXPECT_EQ(returning.rows.size(), 2u);
    auto plain = run("INSERT INTO items (name) VALUES ('c'), ('d'), ('e')");
    EXPECT_FALSE(plain.returns_rows);
    EXPECT_EQ(plain.affected, 3u);
    EXPECT_TRUE(plain.columns.empty());
    // An UPDATE that matches nothing reports 0 affected, not an absent count.
    EXPECT_EQ(run("UPDATE items SET name = 'x' WHERE id < 0").affected, 0u);
}

TEST_F(PgExecute, CreateTableAffectsNothingAndShowsInTheReloadedCatalog)
{
    // DDL reports 0 affected and no rows.
    auto created = run("CREATE TABLE fresh (id int)");
    EXPECT_EQ(created.affected, 0u);
    EXPECT_FALSE(created.returns_rows);
    auto catalog = load_catalog(connection());
    ASSERT_TRUE(catalog) << catalog.error();
    bool found = false;
    for (auto const& schema_info : *catalog)
        for (auto const& table : schema_info.tables)
            found = found || (schema_info.name == schema() && table.name == "fresh");
    EXPECT_TRUE(found);
}

TEST_F(PgExecute, ColumnsWithoutRows)
{
    // A query that returns rows keeps its column names even when no row matches.
    auto result = run("SELECT 1 AS one WHERE false");
    EXPECT_TRUE(result.returns_rows);
    EXPECT_EQ(result.columns, std::vector<std::string> { "one" });
    EXPECT_TRUE(result.rows.empty());
    EXPECT_FALSE(result.affected);
}

TEST_F(PgExecute, TwoStatementsAreRefusedWithTheSingleStatementPrefix)
{
    auto outcome = execute(connection(), "SELECT 1; SELECT 2");
    ASSERT_FALSE(outcome);
    // The server's message comes from the extended query protocol, which takes one command per
    // statement; execute adds the single-statement note in front of it.
    EXPECT_EQ(outcome.error(),
        "Only one SQL statement at a time is supported: db error: ERROR: cannot insert multiple commands into a prepared statement");
}

TEST_F(PgExecute, ServerErrorsCarryTheServersMessage)
{
    auto typo = execute(connection(), "SELECT * FROM trakcs");
    ASSERT_FALSE(typo);
    // The whole message, with the line and a caret under the position the server named.
    EXPECT_EQ(typo.error(),
        "db error: ERROR: relation \"trakcs\" does not exist\n"
        "LINE 1: SELECT * FROM trakcs\n"
        "                      ^");
    auto detailed = execute(connection(), "SELECT 'é' ||\n  lenth('x')");
    ASSERT_FALSE(detailed);
    EXPECT_EQ(detailed.error(),
        "db error: ERROR: function lenth(unknown) does not exist\n"
        "HINT: No function matches the given name and argument types. You might need to add explicit type casts.\n"
        "LINE 2:   lenth('x')\n"
        "          ^");
    auto division = execute(connection(), "SELECT 1 / (g - 3) FROM generate_series(1, 5) g");
    ASSERT_FALSE(division);
    EXPECT_EQ(division.error(), "db error: ERROR: division by zero");
    EXPECT_EQ(text("SELECT 'still usable'"), "still usable");
}

TEST_F(PgExecute, ErrorsNoteWhereTheServerPlacedThem)
{
    struct Case {
        std::string_view sql;
        std::optional<std::size_t> offset;
    };
    // Bytes of the statement as sent (blanks around it trimmed), a two-byte é before the place.
    Case const cases[] {
        { "SELECT * FROM trakcs", 14 },
        { "  \n SELECT * FROM trakcs", 14 },
        { "SELECT 'é' ||\n  lenth('x')", 17 },
        { "SELECT 1 +", 10 },
        { "SELECT 1 / 0", std::nullopt },
    };
    // Offsets are zero-based bytes: trakcs starts at byte 14, and leading blanks are trimmed, so
    // the second case is 14 too; é takes two bytes, so lenth is at byte 17 though it is character
    // 16; "SELECT 1 +" fails at its end, byte 10; division by zero has no position.
    for (Case const& each : cases) {
        EXPECT_FALSE(execute(connection(), each.sql)) << each.sql;
        EXPECT_EQ(connection().error_offset(), each.offset) << each.sql;
    }
    EXPECT_EQ(text("SELECT 'fine'"), "fine");
    EXPECT_FALSE(connection().error_offset()) << "a statement that succeeds leaves no place behind";
}

TEST_F(PgExecute, ParametersWithoutValues)
{
    auto outcome = execute(connection(), "SELECT $1::int");
    ASSERT_FALSE(outcome);
    // The statement names $1 but none is bound, and the error text is expected word for word.
    EXPECT_EQ(outcome.error(), "expected 1 parameters but got 0");
}

TEST_F(PgExecute, RowLimit)
{
    // Exactly 1000 rows fit without truncation; the 1001st row only sets truncated.
    auto exact = run("SELECT g FROM generate_series(1, 1000) g");
    EXPECT_EQ(exact.rows.size(), 1000u);
    EXPECT_FALSE(exact.truncated);
    auto over = run("SELECT g FROM generate_series(1, 1001) g");
    EXPECT_EQ(over.rows.size(), 1000u);
    EXPECT_TRUE(over.truncated);
    // The last kept row is 1000, delivered as an int64 cell.
    EXPECT_EQ(over.rows.back()[0], CellValue(std::int64_t { 1000 }));
}

TEST_F(PgExecute, CellBudget)
{
    std::string sql = "SELECT ";
    for (int column = 0; column < 300; ++column)
        sql += (column ? ", " : "") + std::string("g AS c") + std::to_string(column);
    auto result = run(sql + " FROM generate_series(1, 500) g");
    // With 300 columns, 333 rows hold 99900 cells while 334 would need 100200, so a cell budget
    // cuts this result before the 1000-row limit.
    EXPECT_EQ(result.rows.size(), 333u);
    EXPECT_TRUE(result.truncated);
}

TEST_F(PgExecute, StopsAtTheRowLimitByCancellingOutsideATransactionBlock)
{
    // Row 1101 sleeps for ten minutes: only a cancelled statement lets this test end.
    auto result = run("SELECT g FROM generate_series(1, 2000) g, LATERAL (SELECT pg_sleep(CASE WHEN g = 1101 THEN 600 ELSE 0 END)) s");
    EXPECT_EQ(result.rows.size(), 1000u);
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(text("SELECT 'next'"), "next");
}

TEST_F(PgExecute, DrainsInsteadOfCancellingInsideATransactionBlock)
{
    // Cancelling here would abort the user's transaction, so the rest of the 5000 rows are read
    // and discarded, and the INSERT and COMMIT that follow must succeed.
    run("CREATE TABLE log (g int)");
    run("BEGIN");
    auto result = run("SELECT g FROM generate_series(1, 5000) g");
    EXPECT_TRUE(result.truncated);
    // The user's transaction is intact.
    run("INSERT INTO log VALUES (1)");
    run("COMMIT");
    EXPECT_EQ(text("SELECT count(*) FROM log"), "1");
}

TEST_F(PgExecute, NeverCancelsAStatementThatWrites)
{
    run("CREATE TABLE numbers (g int)");
    // Only 1000 rows come back, but all 1500 must be inserted: a statement that writes is read to
    // its end.
    auto inserted = run("INSERT INTO numbers SELECT g FROM generate_series(1, 1500) g RETURNING g");
    EXPECT_EQ(inserted.rows.size(), 1000u);
    EXPECT_TRUE(inserted.truncated);
    EXPECT_EQ(text("SELECT count(*) FROM numbers"), "1500");
}

TEST_F(PgExecute, CancelEndsASleepWithADbError)
{
    // The handle is copied into the thread, which cancels after 300 ms while execute is blocked in
    // the sleep.
    PgCancel handle = make_cancel_handle(connection());
    std::thread canceller([handle] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel(handle);
    });
    auto outcome = execute(connection(), "SELECT pg_sleep(30)");
    canceller.join();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "db error: ERROR: canceling statement due to user request");
    EXPECT_EQ(text("SELECT 'after cancel'"), "after cancel");
}

TEST_F(PgExecute, CopyIsRefusedAndTheConnectionStaysUsable)
{
    run("CREATE TABLE copied (a int)");
    // Both COPY directions fail with an error, and the connection must still answer the query that
    // follows.
    auto in = execute(connection(), "COPY copied FROM STDIN");
    ASSERT_FALSE(in);
    EXPECT_TRUE(in.error().starts_with("db error: ")) << in.error();
    auto out = execute(connection(), "COPY copied TO STDOUT");
    ASSERT_FALSE(out);
    EXPECT_EQ(text("SELECT 'after copy'"), "after copy");
}

TEST_F(PgExecute, PageQueryQuotesNames)
{
    run("CREATE TABLE \"we\"\"ird\" (a int)");
    run("INSERT INTO \"we\"\"ird\" SELECT generate_series(1, 10)");
    // FromStart {4} with a page of 3 is expected to skip four rows, so the first value is 5; the
    // table name holds a double quote the statement must escape.
    PageRequest const request { { schema(), "we\"ird" }, {}, page_anchor::FromStart { 4 }, 3 };
    auto page = run(page_statement(request, Engine::Postgres)->sql);
    ASSERT_EQ(page.rows.size(), 3u);
    EXPECT_EQ(page.rows[0][0], CellValue(std::int64_t { 5 }));
}

} // namespace
} // namespace db_client
