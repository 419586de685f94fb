/*
 * Exercises the database worker from the outside: `spawn_worker` gives a handle that queues
 * requests through `send`, and `poll` or `wait_all` return the `DbReply` variants they produced.
 * `pending` counts requests not yet answered, and `cancel_query` stops a statement by its
 * connection and query id. The tests cover requests with no connection, and a full connect,
 * execute, reload, count and page cycle on the sample database. They also cover cancelling,
 * background work that stops for a statement queued behind it, and replies that arrive in the
 * order they were sent.
 */
#include "worker.hpp"

#include "sample_database.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace db_client {
namespace {

// The recursive CTE has no stop condition, so the count never finishes; tests use it to keep the
// worker busy until a cancel ends it.
constexpr char const* ENDLESS_QUERY = "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s) SELECT count(*) FROM s";

// Records a test failure when the batch does not hold exactly one reply, and throws instead of
// reading the wrong alternative so the test stops there.
template<class Reply>
Reply only_reply(std::vector<DbReply> replies)
{
    EXPECT_EQ(replies.size(), 1u);
    if (replies.size() != 1 || !std::holds_alternative<Reply>(replies.front()))
        throw std::runtime_error("unexpected reply");
    return std::get<Reply>(std::move(replies.front()));
}

// Only correct when nothing else is pending, since `wait_all` would otherwise return the other
// replies too and `only_reply` would fail.
reply::Executed execute_and_wait(WorkerHandle& worker, std::string sql, Uuid connection_id, std::uint64_t query_id)
{
    worker.send(request::Execute { std::move(sql), connection_id, query_id });
    return only_reply<reply::Executed>(worker.wait_all());
}

// Looks only at the catalog's first schema; `at(0)` throws on an empty catalog.
bool has_table(Catalog const& catalog, std::string_view name)
{
    for (auto const& table : catalog.at(0).tables)
        if (table.name == name)
            return true;
    return false;
}

// With no `Connect` sent, every request kind is still answered with "No live connection", and its
// connection and request ids are echoed back.
TEST(Worker, AnswersWithoutAConnection)
{
    auto worker = spawn_worker();
    // Nothing has been sent, so both calls return at once with no replies.
    EXPECT_TRUE(worker.poll().empty());
    EXPECT_TRUE(worker.wait_all().empty());

    auto const id = Uuid::random_v4();
    auto executed = execute_and_wait(worker, "SELECT 1", id, 7);
    EXPECT_EQ(executed.outcome, QueryOutcome(std::unexpected(std::string("No live connection"))));
    EXPECT_EQ(executed.connection_id, id);
    EXPECT_EQ(executed.query_id, 7u);

    worker.send(request::LoadCatalog { id, 3 });
    auto loaded = only_reply<reply::CatalogLoaded>(worker.wait_all());
    EXPECT_EQ(loaded.outcome.error(), "No live connection");
    EXPECT_FALSE(loaded.stopped);

    // Table `main.tracks`, no order, an anchor 200 rows from the start, and a page of 100 rows; 9
    // comes back as `request_id`.
    worker.send(request::FetchPage { { { "main", "tracks" }, {}, page_anchor::FromStart { 200 }, 100 }, id, 9 });
    auto page = only_reply<reply::PageFetched>(worker.wait_all());
    EXPECT_EQ(page.outcome.error(), "No live connection");
    EXPECT_EQ(page.request_id, 9u);
    EXPECT_EQ(worker.pending(), 0u);
}

TEST(Worker, ConnectExecuteReloadAndCount)
{
    auto worker = spawn_worker();
    auto sample = sample_connection();
    worker.send(request::Connect { sample });
    auto connected = only_reply<reply::Connected>(worker.wait_all());
    EXPECT_EQ(connected.connection_name, "Sample · chinook");
    EXPECT_EQ(connected.connection_id, sample.id);
    // The sample has seven tables, and its `tracks` table holds 15 rows.
    EXPECT_EQ(connected.catalog.at(0).tables.size(), 7u);
    // The structure comes first; the counts are a request of their own.
    for (auto const& table : connected.catalog.at(0).tables)
        EXPECT_FALSE(table.row_count) << table.name;

    auto select = execute_and_wait(worker, "SELECT count(*) FROM tracks", sample.id, 1);
    ASSERT_TRUE(select.outcome);
    EXPECT_EQ(select.outcome->rows.at(0).at(0), CellValue(std::int64_t { 15 }));

    auto create = execute_and_wait(worker, "CREATE TABLE playlists (id INTEGER PRIMARY KEY)", sample.id, 2);
    ASSERT_TRUE(create.outcome);
    // The table created above shows up only because `LoadCatalog` reads the structure again.
    worker.send(request::LoadCatalog { sample.id, 4 });
    auto loaded = only_reply<reply::CatalogLoaded>(worker.wait_all());
    ASSERT_TRUE(loaded.outcome) << loaded.outcome.error();
    EXPECT_EQ(loaded.request_id, 4u);
    EXPECT_FALSE(loaded.stopped);
    EXPECT_TRUE(has_table(*loaded.outcome, "playlists"));

    std::vector<TableRef> const tables { { "main", "tracks" }, { "main", "playlists" } };
    worker.send(request::CountRows { tables, sample.id, 5 });
    auto counted = only_reply<reply::RowsCounted>(worker.wait_all());
    EXPECT_FALSE(counted.stopped);
    // Fifteen rows in `tracks` and none in the new `playlists`, in the order the tables were
    // requested.
    EXPECT_EQ(counted.counts, (std::vector<TableRowCount> { { tables[0], 15, false }, { tables[1], 0, false } }));

    auto failed = execute_and_wait(worker, "DROP TABLE nowhere", sample.id, 3);
    EXPECT_EQ(failed.outcome.error(), "no such table: nowhere");

    // Ordered by `genre_id` and starting 2 rows in with a page of 4, the page holds ids 3, 4, 5
    // and 6, so the first cell is 3 and `last_key` is {6}.
    TableOrder const by_key { { "genre_id" } };
    worker.send(request::FetchPage { { { "main", "genres" }, by_key, page_anchor::FromStart { 2 }, 4 }, sample.id, 4 });
    auto page = only_reply<reply::PageFetched>(worker.wait_all());
    ASSERT_TRUE(page.outcome);
    EXPECT_EQ(page.outcome->result.rows.size(), 4u);
    EXPECT_EQ(page.outcome->result.rows.front().front(), CellValue(std::int64_t { 3 }));
    EXPECT_EQ(page.outcome->last_key, std::vector<CellValue> { std::int64_t { 6 } });
    EXPECT_EQ(page.request_id, 4u);
}

// A failed `Connect` also closes the connection that was open, so the later `Execute` on the
// sample id has nothing to run on.
TEST(Worker, FailedConnectDropsTheOpenConnection)
{
    auto worker = spawn_worker();
    auto sample = sample_connection();
    worker.send(request::Connect { sample });
    (void)worker.wait_all();

    // A SQLite connection made without a file path is refused with the message checked below.
    auto broken = new_saved_connection(Engine::Sqlite);
    broken.name = "No file";
    worker.send(request::Connect { broken });
    auto failed = only_reply<reply::ConnectFailed>(worker.wait_all());
    EXPECT_EQ(failed.error, "SQLite connection has no file path");
    EXPECT_EQ(failed.connection_name, "No file");

    auto executed = execute_and_wait(worker, "SELECT 1", sample.id, 1);
    EXPECT_EQ(executed.outcome.error(), "No live connection");
}

TEST(Worker, CancelMatchesTheRunningIdentityOnly)
{
    auto worker = spawn_worker();
    auto sample = sample_connection();
    worker.send(request::Connect { sample });
    (void)worker.wait_all();

    // A cancel matches only when both the connection id and the query id are equal to those of
    // this statement.
    QueryIdentity const running { sample.id, 5 };
    worker.send(request::Execute { ENDLESS_QUERY, sample.id, 5 });
    // Same connection but another query id, then another connection with the same query id:
    // neither matches.
    EXPECT_FALSE(worker.cancel_query({ sample.id, 4 }));
    EXPECT_FALSE(worker.cancel_query({ Uuid::random_v4(), 5 }));
    // Whether the statement has started or not, it ends without running to its end.
    ASSERT_TRUE(worker.cancel_query(running));
    auto executed = only_reply<reply::Executed>(worker.wait_all());
    // The error depends on timing: "interrupted" when the statement was already running, "Stopped
    // before it started" when it was still queued.
    EXPECT_THAT(executed.outcome.error(), testing::AnyOf("interrupted", "Stopped before it started"));
    EXPECT_EQ(executed.query_id, 5u);
    // Finished: the same identity no longer cancels anything.
    EXPECT_FALSE(worker.cancel_query(running));

    auto after = execute_and_wait(worker, "SELECT 1", sample.id, 6);
    EXPECT_TRUE(after.outcome);
}

// `LoadCatalog` and `CountRows` stop early with `stopped` set when an `Execute` waits behind them.
TEST(Worker, BackgroundWorkGivesWayToAStatementQueuedBehindIt)
{
    auto worker = spawn_worker();
    auto sample = sample_connection();
    worker.send(request::Connect { sample });
    (void)worker.wait_all();
    std::vector<TableRef> const tables { { "main", "tracks" }, { "main", "albums" } };
    // A slow statement in front holds the worker until the rest is queued, so the background
    // work finds what is queued behind it when it starts.
    auto const hold_worker = [&](std::uint64_t query_id) {
        // This count stops at 300000, so it finishes, but only after the requests below are
        // queued.
        worker.send(request::Execute { "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 300000) "
                                       "SELECT count(*) FROM s",
            sample.id, query_id });
    };
    hold_worker(1);
    worker.send(request::LoadCatalog { sample.id, 2 });
    worker.send(request::CountRows { tables, sample.id, 3 });
    worker.send(request::Execute { "SELECT 1", sample.id, 4 });
    auto replies = worker.wait_all();
    // Replies follow send order: held statement, catalog, counts, then `SELECT 1`.
    ASSERT_EQ(replies.size(), 4u);
    auto const& loaded = std::get<reply::CatalogLoaded>(replies[1]);
    EXPECT_TRUE(loaded.stopped);
    EXPECT_EQ(loaded.outcome.error(), CATALOG_STOPPED);
    auto const& counted = std::get<reply::RowsCounted>(replies[2]);
    EXPECT_TRUE(counted.stopped);
    EXPECT_TRUE(counted.counts.empty());
    EXPECT_TRUE(std::get<reply::Executed>(replies[3]).outcome);

    // Counts never stop for other counts: both run to their end.
    hold_worker(5);
    worker.send(request::CountRows { tables, sample.id, 6 });
    worker.send(request::CountRows { tables, sample.id, 7 });
    replies = worker.wait_all();
    ASSERT_EQ(replies.size(), 3u);
    // Index 0 is the held statement; 1 and 2 are the two counts.
    for (std::size_t index : { 1u, 2u }) {
        auto const& complete = std::get<reply::RowsCounted>(replies[index]);
        EXPECT_FALSE(complete.stopped);
        EXPECT_EQ(complete.counts.size(), 2u);
    }
}

TEST(Worker, AStopBeforeTheStatementStartsKeepsItFromRunning)
{
    auto worker = spawn_worker();
    auto sample = sample_connection();
    worker.send(request::Connect { sample });
    // Sent without waiting for `Connected`; the worker runs them in queue order.
    worker.send(request::Execute { "CREATE TABLE kept_out (n INTEGER)", sample.id, 1 });
    worker.send(request::Execute { ENDLESS_QUERY, sample.id, 2 });
    worker.send(request::Execute { "INSERT INTO kept_out VALUES (1)", sample.id, 3 });
    // The insert waits behind the endless query, so it has surely not started.
    EXPECT_TRUE(worker.cancel_query({ sample.id, 3 }));
    EXPECT_FALSE(worker.cancel_query({ sample.id, 4 })) << "never sent";
    bool cancelled = false;
    // Retries up to 500 times, 10 ms apart (about 5 s), until the cancel of query 2 is accepted.
    for (int attempt = 0; attempt < 500 && !cancelled; ++attempt) {
        cancelled = worker.cancel_query({ sample.id, 2 });
        if (!cancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(cancelled);
    auto replies = worker.wait_all();
    // Connected, create, the endless query and the insert; index 3 is the insert.
    ASSERT_EQ(replies.size(), 4u);
    auto const& stopped = std::get<reply::Executed>(replies[3]).outcome;
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), "Stopped before it started");
    // A count of 0 shows that the cancelled insert never ran.
    auto const count = execute_and_wait(worker, "SELECT count(*) FROM kept_out", sample.id, 5);
    ASSERT_TRUE(count.outcome);
    EXPECT_EQ(count.outcome->rows[0][0], CellValue(std::int64_t { 0 }));
}

TEST(Worker, RepliesComeInRequestOrder)
{
    auto worker = spawn_worker();
    auto sample = sample_connection();
    worker.send(request::Connect { sample });
    for (std::uint64_t query_id = 1; query_id <= 20; ++query_id)
        worker.send(request::Execute { "SELECT " + std::to_string(query_id), sample.id, query_id });
    // One `Connect` plus 20 `Execute` requests, counted before any reply is taken.
    EXPECT_EQ(worker.pending(), 21u);
    auto replies = worker.wait_all();
    ASSERT_EQ(replies.size(), 21u);
    EXPECT_TRUE(std::holds_alternative<reply::Connected>(replies[0]));
    for (std::uint64_t query_id = 1; query_id <= 20; ++query_id)
        EXPECT_EQ(std::get<reply::Executed>(replies[query_id]).query_id, query_id);
    EXPECT_EQ(worker.pending(), 0u);
}

} // namespace
} // namespace db_client
