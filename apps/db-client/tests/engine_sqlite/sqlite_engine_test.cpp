/*
 * Exercises the SQLite engine against real files and in-memory databases. It covers catalog
 * loading (ordering, keys, indexes, odd identifiers), the row, cell and byte budgets on results,
 * how values and statement kinds come back, the error texts of failed opens and statements,
 * interruption from another thread, and waiting on a lock held by a second connection. The fixture
 * gives each test its own folder. Its helpers record failures as non-fatal and still return
 * something, so a test can go on to its later checks.
 */
#include "live_connection.hpp"
#include "sample_database.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace db_client {
namespace {

namespace fs = std::filesystem;

/// A temporary folder per test, removed afterwards.
class SqliteEngine : public testing::Test {
protected:
    void SetUp() override
    {
        // A random v4 UUID in the folder name keeps tests, and parallel runs of the suite, from
        // sharing database files.
        m_folder = fs::temp_directory_path() / ("sqlite-engine-" + Uuid::random_v4().to_text());
        fs::create_directories(m_folder);
    }
    // Removes the folder together with every database file the test created in it.
    void TearDown() override { fs::remove_all(m_folder); }

    std::string path(char const* name) const { return (m_folder / name).string(); }

    SqliteConnection open(std::string const& file)
    {
        // A failed open is recorded as a non-fatal test failure, and the opened connection is
        // handed over by move.
        auto connection = sqlite_open(file);
        EXPECT_TRUE(connection) << connection.error();
        return std::move(*connection);
    }

    static QueryResult run(SqliteConnection& connection, std::string_view sql)
    {
        // On failure the statement and the engine's text are reported and an empty QueryResult is
        // returned, so later checks fail on content instead of on a missing value.
        auto outcome = execute(connection, sql);
        EXPECT_TRUE(outcome) << sql << ": " << outcome.error();
        return outcome ? std::move(*outcome) : QueryResult {};
    }

    static std::string error_of(SqliteConnection& connection, std::string_view sql)
    {
        // The opposite of run: the statement must fail, and its error text is returned for an
        // exact comparison; an unexpected success yields an empty string.
        auto outcome = execute(connection, sql);
        EXPECT_FALSE(outcome) << sql;
        return outcome ? std::string() : outcome.error();
    }

    fs::path m_folder;
};

// Only the first schema is read; at throws std::out_of_range if the catalog holds none.
std::vector<std::string> table_names(Catalog const& catalog)
{
    std::vector<std::string> names;
    for (auto const& table : catalog.at(0).tables)
        names.push_back(table.name);
    return names;
}

// A reference must name a real table, so an unknown name throws, which GoogleTest reports as a
// failure of the calling test.
TableInfo const& table_named(Catalog const& catalog, std::string_view name)
{
    for (auto const& table : catalog.at(0).tables)
        if (table.name == name)
            return table;
    throw std::runtime_error("no table " + std::string(name));
}

TEST_F(SqliteEngine, SampleCatalogOrderCountsKeysAndIndexes)
{
    auto sample = open_sample_database();
    ASSERT_TRUE(sample) << sample.error();
    auto catalog = load_catalog(*sample);
    ASSERT_TRUE(catalog) << catalog.error();
    ASSERT_EQ(catalog->size(), 1u);
    EXPECT_EQ(catalog->at(0).name, "main");
    // In both catalogs the view comes ahead of the tables, and the tables here appear in name
    // order.
    EXPECT_EQ(table_names(*catalog),
        (std::vector<std::string> { "track_catalog", "albums", "artists", "customers", "genres", "invoices", "tracks" }));

    struct Count {
        char const* table;
        std::uint64_t rows;
    };
    for (auto [table, rows] : { Count { "albums", 8 }, Count { "artists", 7 }, Count { "customers", 6 },
             Count { "genres", 6 }, Count { "invoices", 7 }, Count { "tracks", 15 } })
        EXPECT_EQ(table_named(*catalog, table).row_count, rows) << table;
    auto const& view = table_named(*catalog, "track_catalog");
    EXPECT_TRUE(view.is_view);
    // For a view row_count must test false; an empty table is instead checked against 0 at the end
    // of the next test.
    EXPECT_FALSE(view.row_count);

    auto const& tracks = table_named(*catalog, "tracks");
    // Foreign keys and indexes are compared in the order the catalog gives, which is not
    // alphabetical here: idx_tracks_genre comes before idx_tracks_album.
    EXPECT_EQ(tracks.foreign_keys,
        (std::vector<ForeignKeyInfo> { { "genre_id", "genres", "genre_id" }, { "album_id", "albums", "album_id" } }));
    ASSERT_EQ(tracks.indexes.size(), 2u);
    EXPECT_EQ(tracks.indexes[0].name, "idx_tracks_genre");
    EXPECT_EQ(tracks.indexes[1].name, "idx_tracks_album");
    // Column 5 keeps its declared type verbatim, precision included, and its default as written in
    // the schema; kind sorts the column into a broader class, Numeric here and Boolean for column
    // 6.
    auto const& price = tracks.columns.at(5);
    EXPECT_EQ(price.name, "unit_price");
    EXPECT_EQ(price.data_type, "NUMERIC(10,2)");
    EXPECT_EQ(price.default_value, "0.99");
    EXPECT_TRUE(price.not_null);
    EXPECT_EQ(price.kind, ColumnKind::Numeric);
    EXPECT_TRUE(tracks.columns.at(0).primary_key);
    EXPECT_EQ(tracks.columns.at(6).kind, ColumnKind::Boolean);
    // The UNIQUE constraint's own index is made by SQLite and not listed.
    EXPECT_TRUE(table_named(*catalog, "genres").indexes.empty());
}

TEST_F(SqliteEngine, CatalogNamesOrderingAndOddDefinitions)
{
    // Each statement builds one oddity: an untyped column, a view, a table whose name begins with
    // sqlite, names with an embedded quote, a unique and an expression index, and foreign keys
    // with and without a named column.
    auto connection = open(path("odd.db"));
    run(connection, "CREATE TABLE b (x)");
    run(connection, "CREATE TABLE a (id INTEGER PRIMARY KEY, v TEXT UNIQUE, w)");
    run(connection, "CREATE VIEW v AS SELECT 1");
    run(connection, "CREATE TABLE sqlitedata (x)");
    run(connection, "CREATE TABLE \"we\"\"ird\" (\"co\"\"l\" INT)");
    run(connection, "CREATE UNIQUE INDEX a_w ON a(w)");
    run(connection, "CREATE INDEX a_expr ON a(lower(v), w)");
    run(connection, "CREATE TABLE child (a_id REFERENCES a, note TEXT)");
    run(connection, "CREATE TABLE orphan (x REFERENCES b)");
    auto catalog = load_catalog(connection);
    ASSERT_TRUE(catalog) << catalog.error();
    // sqlitedata is missing from the expected list, so a table whose name starts with sqlite is
    // left out; the doubled quote in the DDL comes back as one quote character.
    EXPECT_EQ(table_names(*catalog), (std::vector<std::string> { "v", "a", "b", "child", "orphan", "we\"ird" }));

    auto const& a = table_named(*catalog, "a");
    ASSERT_EQ(a.indexes.size(), 2u);
    EXPECT_EQ(a.indexes[0].name, "a_expr");
    // a_expr's first key is an expression, so it shows as the placeholder (expression) while the
    // plain column w keeps its name.
    EXPECT_EQ(a.indexes[0].columns, (std::vector<std::string> { "(expression)", "w" }));
    EXPECT_FALSE(a.indexes[0].unique);
    EXPECT_EQ(a.indexes[1].name, "a_w");
    EXPECT_TRUE(a.indexes[1].unique);
    // w was declared without a type, so data_type is empty and its kind is Blob, in line with
    // SQLite giving an untyped column blob affinity.
    EXPECT_EQ(a.columns[2].data_type, "");
    EXPECT_EQ(a.columns[2].kind, ColumnKind::Blob);

    // A bare REFERENCES names the referenced table's primary key; none gives an empty column.
    EXPECT_EQ(table_named(*catalog, "child").foreign_keys, (std::vector<ForeignKeyInfo> { { "a_id", "a", "id" } }));
    EXPECT_EQ(table_named(*catalog, "orphan").foreign_keys, (std::vector<ForeignKeyInfo> { { "x", "b", "" } }));
    auto const& weird = table_named(*catalog, "we\"ird");
    EXPECT_EQ(weird.columns.at(0).name, "co\"l");
    EXPECT_EQ(weird.row_count, 0u);

    // The page starts at the beginning and asks for at most 100 rows; it only succeeds if the
    // generated statement quotes both the table and the column names with their embedded quotes.
    PageRequest const request { { "main", "we\"ird" }, browse_order(weird, Engine::Sqlite), page_anchor::FromStart {}, 100 };
    // fetch_page takes a LiveConnection, so the raw connection is moved into a temporary one owned
    // by the unique_ptr for the length of the call.
    auto page = fetch_page(*std::make_unique<LiveConnection>(std::move(connection)), request);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->result.columns, (std::vector<std::string> { "co\"l" }));
}

TEST_F(SqliteEngine, RowLimitsAndBudgets)
{
    auto connection = open(":memory:");
    // Builds a recursive CTE yielding the integers 1 to count as column n, so a query can produce
    // any number of rows without a table.
    auto const series = [](int count) {
        return "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < " + std::to_string(count)
            + ") ";
    };
    // 1000 rows fit exactly and are not truncated, while 1001 give the same 1000 with truncated
    // set, which puts the row limit at 1000.
    auto exact = run(connection, series(1000) + "SELECT n FROM s");
    EXPECT_EQ(exact.rows.size(), 1000u);
    EXPECT_FALSE(exact.truncated);
    auto over = run(connection, series(1001) + "SELECT n FROM s");
    EXPECT_EQ(over.rows.size(), 1000u);
    EXPECT_TRUE(over.truncated);

    // Column n plus 299 aliases gives 300 columns. The result stops at 333 of 500 rows, below the
    // row limit, so a budget on cells ends it: 333 rows hold 99900 cells.
    std::string wide = series(500) + "SELECT n";
    for (int column = 1; column < 300; ++column)
        wide += ", n AS c" + std::to_string(column);
    auto cells = run(connection, wide + " FROM s");
    EXPECT_EQ(cells.columns.size(), 300u);
    EXPECT_EQ(cells.rows.size(), 333u);
    EXPECT_TRUE(cells.truncated);

    // printf pads x to 5242880 characters per row. Each value comes back shortened to 16399 bytes,
    // and the result stops at 511 of 600 rows, so a budget on returned bytes applies as well.
    auto heavy = run(connection, series(600) + "SELECT zeroblob(0) || printf('%.*c', 5242880, 'x') FROM s");
    EXPECT_EQ(heavy.rows.size(), 511u);
    EXPECT_TRUE(heavy.truncated);
    EXPECT_EQ(std::get<std::string>(heavy.rows[0][0]).size(), 16399u);
}

TEST_F(SqliteEngine, ValuesAndStatementKinds)
{
    auto connection = open(path("values.db"));
    // Input of only whitespace is not an error and gives a default QueryResult.
    auto blank = run(connection, " \n\t\n ");
    EXPECT_EQ(blank, QueryResult {});

    auto values = run(connection, "SELECT NULL, 42, -1.5, 'héllo', x'00ff', x'', CAST(x'41ff42' AS TEXT)");
    ASSERT_EQ(values.rows.size(), 1u);
    // The 0xff byte in the cast text becomes U+FFFD, written EF BF BD in UTF-8; the empty blob is
    // a default BinaryCell.
    EXPECT_EQ(values.rows[0],
        (Row { NullCell {}, std::int64_t { 42 }, -1.5, std::string("héllo"), BinaryCell { 2, std::string("\0\xff", 2) }, BinaryCell {},
            std::string("A\xEF\xBF\xBD" "B") }));

    run(connection, "CREATE TABLE t (a INTEGER)");
    run(connection, "INSERT INTO t VALUES (1), (2), (3)");
    // affected counts the 3 matched rows, even though the row already holding 1 is left unchanged
    // in value.
    auto update = run(connection, "UPDATE t SET a = 1");
    EXPECT_EQ(update.affected, 3u);
    EXPECT_FALSE(update.returns_rows);
    EXPECT_TRUE(update.columns.empty());
    // DDL right after a change reports no rows of its own.
    EXPECT_EQ(run(connection, "CREATE TABLE u (x)").affected, 0u);
    // No row matches, so affected is 0 rather than a count left over from an earlier change.
    auto none = run(connection, "UPDATE t SET a = 2 WHERE a > 100");
    EXPECT_EQ(none.affected, 0u);

    // A SELECT with no rows still sets returns_rows, which is what tells a query from a change;
    // affected stays zero.
    auto empty = run(connection, "SELECT a FROM t WHERE a > 100");
    EXPECT_TRUE(empty.returns_rows);
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_FALSE(empty.affected);
    // RETURNING makes the INSERT behave as a query, so its rows are reported.
    auto returning = run(connection, "INSERT INTO t VALUES (7) RETURNING a");
    EXPECT_TRUE(returning.returns_rows);
    EXPECT_EQ(returning.rows, (std::vector<Row> { { std::int64_t { 7 } } }));

    // A trailing semicolon and comment after one statement are accepted. A second real statement
    // is refused, unless it fails to parse, in which case its syntax error is reported instead.
    EXPECT_EQ(run(connection, "SELECT 1;   -- done").rows.size(), 1u);
    EXPECT_EQ(error_of(connection, "SELECT 1; SELECT 2"), "Multiple statements provided");
    EXPECT_EQ(error_of(connection, "SELECT 1; SELEC 2"), "near \"SELEC\": syntax error");
    EXPECT_EQ(error_of(connection, "SELEC 1"), "near \"SELEC\": syntax error");
    EXPECT_EQ(error_of(connection, "SELECT * FROM missing"), "no such table: missing");
    // The connection is still usable after every failure.
    EXPECT_EQ(run(connection, "SELECT count(*) FROM t").rows[0][0], CellValue(std::int64_t { 4 }));
}

TEST_F(SqliteEngine, OpenFailuresAreClearTexts)
{
    fs::create_directories(m_folder / "folder");
    // A directory and a path under missing folders both fail with the same SQLite text.
    auto directory = sqlite_open(path("folder"));
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error(), "unable to open database file");

    auto missing_parent = sqlite_open(path("no/such/dir.db"));
    ASSERT_FALSE(missing_parent);
    EXPECT_EQ(missing_parent.error(), "unable to open database file");

    // 4096 bytes of Z are no SQLite header; the test expects the error from the open itself, so
    // opening must already read the file.
    std::ofstream(path("corrupt.db")) << std::string(4096, 'Z');
    auto corrupt = sqlite_open(path("corrupt.db"));
    ASSERT_FALSE(corrupt);
    EXPECT_EQ(corrupt.error(), "file is not a database");

    // Opening a path that does not exist creates the file, and its catalog is an empty main
    // schema.
    auto created = open(path("new.db"));
    EXPECT_TRUE(fs::exists(path("new.db")));
    auto catalog = load_catalog(created);
    ASSERT_TRUE(catalog);
    EXPECT_EQ(*catalog, (Catalog { SchemaInfo { "main", {} } }));
}

TEST_F(SqliteEngine, InterruptFromAnotherThreadEndsTheStatement)
{
    auto connection = open(":memory:");
    // The handle is taken before the statement starts, because execute then blocks this thread
    // until the other one cancels after 200 ms.
    auto handle = make_cancel_handle(connection);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel(handle);
    });
    // The CTE has no stop condition, so only the interrupt can end it.
    auto outcome = execute(connection,
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s) SELECT count(*) FROM s");
    canceller.join();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "interrupted");
    // A later statement succeeds, so the interrupt ended only the statement that was running.
    EXPECT_EQ(run(connection, "SELECT 5").rows[0][0], CellValue(std::int64_t { 5 }));

    // The handle outlives the connection and stays harmless.
    { auto moved = std::move(connection); }
    // The moved-to connection died at the end of the block above, so this cancel runs with no
    // connection left.
    cancel(handle);
}

TEST_F(SqliteEngine, BusyTimeoutWaitsForALockHeldElsewhere)
{
    auto holder = open(path("locked.db"));
    run(holder, "CREATE TABLE t (a)");
    // BEGIN IMMEDIATE takes the write lock at once, and the INSERT keeps it held until the other
    // thread commits after 300 ms.
    run(holder, "BEGIN IMMEDIATE");
    run(holder, "INSERT INTO t VALUES (1)");
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run(holder, "COMMIT");
    });
    auto writer = open(path("locked.db"));
    // This INSERT is expected to wait out the lock instead of failing as busy, so the open must
    // set a busy timeout longer than that 300 ms wait.
    auto outcome = execute(writer, "INSERT INTO t VALUES (2)");
    releaser.join();
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->affected, 1u);
    // Both rows exist: the held one was committed, and the waiting one went in after it.
    EXPECT_EQ(run(writer, "SELECT count(*) FROM t").rows[0][0], CellValue(std::int64_t { 2 }));
}

} // namespace
} // namespace db_client
