/*
 * Drives a Session against a fresh sample database and checks the status line, result, history,
 * catalog, page and connection state it shows afterwards. The fixture sets a one-entry connection
 * list, connects and applies the replies before each test starts. Work is started with run_query,
 * run_script, refresh_catalog or select_table. Its answers are applied by wait_for_replies, or
 * step by step by poll, so every read of results or status comes after one of those calls.
 * Startup, script summaries and the history cap are checked from the same public accessors.
 */
#include "session.hpp"

#include "sample_database.hpp"
#include "startup_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace db_client {
namespace {

using Kind = SessionStatus::Kind;

// The recursive CTE has no stopping condition, so the statement is still running when a cancel is
// sent. That lets the stop path be tested without depending on timing.
constexpr char const* ENDLESS_QUERY = "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s) SELECT count(*) FROM s";

/// A session connected to a fresh sample database.
class SessionTest : public testing::Test {
protected:
    // The ASSERT ends the test at once if the sample cannot be connected, so no test body runs
    // against a session that is not connected.
    void SetUp() override
    {
        m_session.set_connections({ sample_connection() });
        m_session.connect_active();
        // Applying the connect's replies before the assertion means connected() reflects the
        // finished connect, not the moment the request was made.
        m_session.wait_for_replies();
        ASSERT_TRUE(m_session.connected());
    }

    // Pairs the start of a statement with applying its replies, so the result, status and history
    // read next belong to this statement.
    void run_and_wait(std::string const& sql)
    {
        m_session.run_query(sql);
        m_session.wait_for_replies();
    }

    /// Cancels the running query, retrying until the worker has registered its handle.
    bool cancel_when_started()
    {
        // 500 tries at 10 ms each allow about five seconds for the worker to start the statement.
        // After that it returns false and the caller's ASSERT fails.
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (m_session.request_cancel())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // gtest builds a new fixture for each test, so every test starts with its own connected
    // session and no history.
    Session m_session;
};

// build_startup_session is expected to return a session already connected to the first of three
// connections, with FIRST_QUERY already applied. Both the query counter and the result generation
// are 1, and the sample's 7 tables are loaded, with albums selected and its 8 rows counted.
TEST(StartupSession, ConnectsTheSampleAndRunsTheFirstQuery)
{
    auto session = build_startup_session();
    EXPECT_TRUE(session.connected());
    EXPECT_EQ(session.active_index(), 0u);
    ASSERT_EQ(session.connections().size(), 3u);
    EXPECT_EQ(session.connections()[1].name, "Analytics · prod");
    EXPECT_EQ(session.connections()[2].name, "Shop · staging");
    EXPECT_EQ(session.query_counter(), 1u);
    EXPECT_EQ(session.table_count(), 7u);
    EXPECT_EQ(session.selected_table(), (TableRef { "main", "albums" }));
    EXPECT_EQ(session.selected_row_count(), 8u);

    ASSERT_TRUE(session.current_result());
    auto const& result = *session.current_result();
    EXPECT_EQ(result.columns, (std::vector<std::string> { "album", "artist", "rating", "release_date" }));
    ASSERT_EQ(result.rows.size(), 8u);
    // Ratings come back as doubles, and a NULL is its own CellValue holding NullCell rather than
    // an empty or zero value.
    EXPECT_EQ(result.rows.front()[2], CellValue(4.9));
    EXPECT_EQ(result.rows.back()[2], CellValue(NullCell {}));
    EXPECT_EQ(session.status().kind, Kind::Done);
    // Only the "8 rows · " prefix is fixed here. The rest of the text is left unchecked.
    EXPECT_TRUE(session.status().text.starts_with("8 rows · ")) << session.status().text;
    ASSERT_EQ(session.history().size(), 1u);
    EXPECT_EQ(session.history()[0].sql, FIRST_QUERY);
    EXPECT_EQ(session.history()[0].generation, 1u);
    EXPECT_EQ(session.result_generation(), 1u);
}

TEST_F(SessionTest, SampleConnectLeavesTheStatusIdle)
{
    // Connecting alone leaves the status equal to a default-constructed SessionStatus.
    EXPECT_EQ(m_session.status(), SessionStatus {});
}

TEST_F(SessionTest, SecondQueryWhileOneRunsIsRefused)
{
    // Both calls happen before any reply is applied, so the first query is still running when the
    // second arrives.
    m_session.run_query("SELECT 1 AS first");
    m_session.run_query("SELECT 2");
    // The refusal is visible right away, before waiting. The first query then finishes normally
    // and is the only history entry.
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Failed, "A query is already running" }));
    m_session.wait_for_replies();
    ASSERT_TRUE(m_session.current_result());
    EXPECT_EQ(m_session.current_result()->columns, (std::vector<std::string> { "first" }));
    EXPECT_EQ(m_session.history().size(), 1u);
    EXPECT_FALSE(m_session.running());
}

TEST_F(SessionTest, StoppedQueryKeepsThePreviousResultAndSaysHowLongItRan)
{
    run_and_wait("SELECT 'kept'");
    // A finished query whose result was "kept" comes first, so the test can check that stopping
    // does not replace it.
    m_session.run_query(ENDLESS_QUERY);
    ASSERT_TRUE(cancel_when_started());
    // While the cancel is pending, the status is Working with its own text rather than Done or
    // Failed.
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Working, "Cancelling query…" }));
    m_session.wait_for_replies();
    EXPECT_EQ(m_session.status().kind, Kind::Done);
    EXPECT_TRUE(m_session.status().text.starts_with("Stopped after ")) << m_session.status().text;
    // running_seconds takes the current time and yields nothing once no statement is running.
    EXPECT_FALSE(m_session.running_seconds(std::chrono::steady_clock::now()));
    EXPECT_FALSE(m_session.running());
    EXPECT_FALSE(m_session.cancel_requested());
    // A stopped statement adds nothing to history, and the earlier result stays current.
    EXPECT_EQ(m_session.history().size(), 1u);
    EXPECT_EQ(m_session.current_result()->rows[0][0], CellValue(std::string("kept")));
}

TEST_F(SessionTest, ScriptRunsInOrderAndSumsUp)
{
    // Each entry pairs a statement with an offset. The offset is handed back in the failure record
    // as statement.offset, as the next test shows.
    m_session.run_script({ { "CREATE TABLE numbers (n INTEGER)", 0 }, { "INSERT INTO numbers VALUES (1), (2)", 33 },
        { "SELECT n FROM numbers ORDER BY n", 70 }, { "UPDATE numbers SET n = n + 1 WHERE n = 2", 104 } });
    m_session.wait_for_replies();
    // Two inserted rows plus one updated row give 3 rows affected. Only the SELECT yields a result
    // set, so the count is 1 result.
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Done, "4 statements · 3 rows affected · 1 result" }));
    // The last result set stays shown; the update after it only counts.
    ASSERT_TRUE(m_session.current_result());
    // The SELECT's 2 rows remain the current result even though the UPDATE ran after it.
    EXPECT_EQ(m_session.current_result()->rows.size(), 2u);
    // A script that succeeds leaves no failure to take.
    EXPECT_FALSE(m_session.take_failure());
}

TEST_F(SessionTest, ScriptStopsAtTheThirdStatementsError)
{
    m_session.run_script({ { "CREATE TABLE steps (n INTEGER)", 0 }, { "INSERT INTO steps VALUES (1)", 31 },
        { "INSERT INTO steps VALUES (nope)", 61 }, { "INSERT INTO steps VALUES (3)", 93 }, { "DROP TABLE steps", 123 } });
    m_session.wait_for_replies();
    // The third statement fails, so the status names its position out of all 5. Statements 4 and 5
    // do not run.
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Failed, "Statement 3 of 5 failed: no such column: nope" }));
    auto const failure = m_session.take_failure();
    ASSERT_TRUE(failure);
    // error_offset 26 is the zero-based position of "nope" within "INSERT INTO steps VALUES
    // (nope)". The statement's own offset within the script is 61.
    EXPECT_EQ(failure->statement.offset, 61u);
    EXPECT_TRUE(failure->in_script);
    EXPECT_EQ(failure->error_offset, 26u) << "SQLite names the column it did not find";
    // take_failure hands the record out once, and a second call is empty.
    EXPECT_FALSE(m_session.take_failure()) << "given once";
    run_and_wait("SELECT count(*) FROM steps");
    // A count of 1 shows that the first insert stayed and that the insert after the error never
    // ran. The table also still exists, because the DROP was skipped.
    EXPECT_EQ(m_session.current_result()->rows[0][0], CellValue(std::int64_t { 1 }));
}

TEST_F(SessionTest, TransactionStateFollowsTheDatabase)
{
    run_and_wait("BEGIN");
    // The transaction state is read back after each statement, so BEGIN opens it and ROLLBACK
    // closes it.
    EXPECT_EQ(m_session.transaction(), TransactionState::Open);
    run_and_wait("ROLLBACK");
    EXPECT_EQ(m_session.transaction(), TransactionState::None);
}

TEST(ScriptSummary, CountsInTheirOwnWords)
{
    ScriptRun run;
    run.next = 1;
    run.affected = 1;
    // Counts of 1 use the singular form, while zero results take the plural. The stop time 4.24 s
    // is shown with one decimal as 4.2.
    EXPECT_EQ(script_summary(run), "1 statement · 1 row affected · 0 results");
    EXPECT_EQ(stopped_text(4.24), "Stopped after 4.2 s");
}

TEST_F(SessionTest, CancelAfterTheStatementFinishedChangesNothing)
{
    m_session.run_query("SELECT 1");
    // Take the answer off the channel without applying it: the worker has finished.
    auto replies = m_session.worker().wait_all();
    ASSERT_EQ(replies.size(), 1u);
    // The worker has already finished, so there is no statement left to cancel. The status keeps
    // its "Running…" text because nothing applied the reply.
    EXPECT_FALSE(m_session.request_cancel());
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Working, "Running…" }));
}

TEST_F(SessionTest, HistoryKeepsTheLastTwentySuccesses)
{
    // 21 successes are one more than the history holds, so "SELECT 1" is pushed out and "SELECT 2"
    // becomes the oldest entry.
    for (int query = 1; query <= 21; ++query)
        run_and_wait("SELECT " + std::to_string(query));
    run_and_wait("SELECT * FROM nowhere");
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Failed, "no such table: nowhere" }));
    ASSERT_EQ(m_session.history().size(), 20u);
    EXPECT_EQ(m_session.history().front().sql, "SELECT 2");
    EXPECT_EQ(m_session.history().back().sql, "SELECT 21");
    EXPECT_EQ(m_session.history().back().generation, 21u);
    // The counter includes the failed statement (21 + 1 = 22), while history generations count
    // only the successes.
    EXPECT_EQ(m_session.query_counter(), 22u);
    // The failed statement keeps the previous result.
    EXPECT_EQ(m_session.current_result()->rows[0][0], CellValue(std::int64_t { 21 }));
}

TEST_F(SessionTest, StatementsReloadTheCatalogButKeepTheSelection)
{
    EXPECT_EQ(m_session.selected_table(), (TableRef { "main", "albums" }));
    // Dropping a view lowers table_count from 7 to 6, so views are counted as tables. The catalog
    // has been read again by the time replies are applied.
    run_and_wait("DROP VIEW track_catalog");
    EXPECT_EQ(m_session.status().kind, Kind::Done);
    // DDL changes no rows, whatever the statement before it changed.
    EXPECT_TRUE(m_session.status().text.starts_with("0 rows affected · ")) << m_session.status().text;
    EXPECT_EQ(m_session.table_count(), 6u);
    run_and_wait("DROP TABLE albums");
    // The selection survives even after its table is gone. The selected info becomes null and its
    // row count reads 0.
    EXPECT_EQ(m_session.selected_table(), (TableRef { "main", "albums" }));
    EXPECT_EQ(m_session.selected_table_info(), nullptr);
    EXPECT_EQ(m_session.selected_row_count(), 0u);
}

TEST_F(SessionTest, AStatementIsAnsweredFirstAndOnlyWhatItMayChangeIsReadAgain)
{
    // Looks only in the catalog's first schema and gives an empty optional when the name is
    // absent.
    auto const count_of = [&](std::string_view name) {
        for (auto const& table : m_session.catalog().front().tables)
            if (table.name == name)
                return table.row_count;
        return std::optional<std::uint64_t> {};
    };
    ASSERT_EQ(count_of("genres"), 6u);
    auto const answer = [&](std::string const& sql) {
        m_session.run_query(sql);
        // Polling stops as soon as the statement's own answer is applied, leaving any follow-up
        // requests still pending so they can be counted.
        while (m_session.running()) {
            m_session.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(m_session.status().kind, Kind::Done) << sql << ": " << m_session.status().text;
    };
    struct Case {
        char const* sql;
        std::uint64_t background_requests;
        bool reading_schema;
    };
    // Each case gives the number of follow-up requests expected right after the answer, and
    // whether a schema read is under way. A SELECT needs none, a row change in a catalog table
    // needs one count, and DDL needs a schema read.
    Case const cases[] = {
        { "SELECT 1", 0, false },
        { "UPDATE albums SET rating = rating", 1, false }, // the count of albums
        { "INSERT INTO genres (genre_id, name) VALUES (7, 'Drone')", 1, false },
        // A temporary table is not in the catalog: no count to refresh.
        { "INSERT INTO scratch VALUES (1)", 0, false },
        { "CREATE TABLE playlists (id INTEGER PRIMARY KEY)", 1, true },
    };
    // The temp table must exist before the loop so the scratch INSERT succeeds. run_and_wait
    // drains whatever this statement itself queues.
    run_and_wait("CREATE TEMP TABLE scratch (id INTEGER)");
    for (auto const& c : cases) {
        answer(c.sql);
        EXPECT_EQ(m_session.pending_replies(), c.background_requests) << c.sql;
        EXPECT_EQ(m_session.catalog_activity().reading, c.reading_schema) << c.sql;
        // Draining the follow-ups between cases keeps each case's pending count independent of the
        // one before it.
        m_session.wait_for_replies();
        EXPECT_FALSE(m_session.catalog_activity().reading);
    }
    // genres goes from 6 to 7 after the insert, and the new playlists table is read with a count
    // of 0.
    EXPECT_EQ(count_of("genres"), 7u);
    EXPECT_EQ(count_of("playlists"), 0u);
    EXPECT_EQ(m_session.selected_table(), (TableRef { "main", "albums" }));
}

TEST_F(SessionTest, RefreshReadsTheSchemaAgainAndKeepsCountsUntilNewOnesArrive)
{
    auto const before = m_session.catalog_generation();
    m_session.refresh_catalog();
    // The reading flag is set as soon as the refresh is requested, before any reply is applied.
    EXPECT_TRUE(m_session.catalog_activity().reading);
    m_session.wait_for_replies();
    EXPECT_FALSE(m_session.catalog_activity().reading);
    ASSERT_TRUE(m_session.catalog_activity().last_read_ms);
    EXPECT_NE(m_session.catalog_generation(), before);
    // After the refresh the sample still shows its 7 tables, and albums keeps its count of 8.
    EXPECT_EQ(m_session.table_count(), 7u);
    EXPECT_EQ(m_session.selected_row_count(), 8u);
}

TEST_F(SessionTest, PagesApplyOnlyToTheirTableAndConnection)
{
    m_session.select_table("main", "tracks");
    // Two selections are made before waiting. Only one page ends up applied, and it holds the 6
    // rows of genres.
    m_session.select_table_by_name("genres");
    m_session.wait_for_replies();
    EXPECT_EQ(m_session.page_generation(), 1u);
    ASSERT_TRUE(m_session.current_page());
    EXPECT_EQ(m_session.current_page()->rows.size(), 6u);

    m_session.select_tab(ResultsTab::Data);
    auto other = sample_connection();
    auto connections = m_session.connections();
    connections.push_back(other);
    // Appends a second copy of the sample connection and then makes it active. The page generation
    // stays at 1 afterwards.
    m_session.set_connections(connections);
    m_session.set_active_index(1);
    m_session.wait_for_replies();
    EXPECT_EQ(m_session.page_generation(), 1u);
}

TEST_F(SessionTest, ConnectionListChangesKeepOrResetTheActiveOne)
{
    auto const sample = m_session.connections()[0];
    auto extra = new_saved_connection(Engine::Postgres);
    m_session.remember_password(extra.id, "s3cret");
    m_session.remember_password(sample.id, "unused");
    // Reordering moves the connected sample to index 1. The active index follows it, and the
    // session stays connected.
    m_session.set_connections({ extra, sample });
    EXPECT_EQ(m_session.active_index(), 1u);
    EXPECT_TRUE(m_session.connected());
    // The remembered password is filled into the returned record for the extra connection.
    EXPECT_EQ(m_session.connections()[0].password, "s3cret");

    // Dropping the active connection resets the index to 0 and disconnects. It also clears the
    // catalog, selection and result, forgets the dropped connection's password and leaves no
    // worker replies pending.
    m_session.set_connections({ extra });
    EXPECT_EQ(m_session.active_index(), 0u);
    EXPECT_FALSE(m_session.connected());
    EXPECT_TRUE(m_session.catalog().empty());
    EXPECT_FALSE(m_session.selected_table());
    EXPECT_FALSE(m_session.current_result());
    EXPECT_FALSE(m_session.has_password(sample.id));
    EXPECT_TRUE(m_session.has_password(extra.id));
    EXPECT_EQ(m_session.worker().pending(), 0u);

    // Remembering an empty password removes the stored one.
    m_session.remember_password(extra.id, "");
    EXPECT_FALSE(m_session.has_password(extra.id));
    m_session.set_connections({});
    // With an empty connection list, run_query fails at once with no reply to wait for.
    m_session.run_query("SELECT 1");
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Failed, "No live connection" }));
}

TEST_F(SessionTest, FailedConnectShowsTheErrorAndClearsTheCatalog)
{
    // A new SQLite record gets no file path here, which is the failure this test expects.
    auto broken = new_saved_connection(Engine::Sqlite);
    broken.name = "Broken";
    // The added connection becomes active at index 1, and its failed connect is reported
    // immediately in the status.
    m_session.add_connection_locally(broken);
    EXPECT_EQ(m_session.active_index(), 1u);
    EXPECT_FALSE(m_session.connected());
    EXPECT_TRUE(m_session.catalog().empty());
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Failed, "SQLite connection has no file path" }));
}

TEST_F(SessionTest, AddingLocallyKeepsThePasswordOutOfTheRecord)
{
    auto connection = new_saved_connection(Engine::Sqlite);
    connection.file_path = ":memory:";
    connection.name = "Scratch";
    // A password set on the record is kept by the session for this id. The stored connection
    // record is left with an empty password.
    connection.password = "hunter2";
    m_session.add_connection_locally(connection);
    EXPECT_TRUE(m_session.connected());
    EXPECT_EQ(m_session.status(), (SessionStatus { Kind::Done, "Connected to Scratch" }));
    EXPECT_TRUE(m_session.connections().back().password.empty());
    EXPECT_TRUE(m_session.has_password(connection.id));
}

} // namespace
} // namespace db_client
