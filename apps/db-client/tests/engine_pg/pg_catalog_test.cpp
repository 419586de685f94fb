/*
 * Runs the catalog loader and the row counter against a live server through the PgServerTest
 * fixture, with each test working in its own schema named by schema(). own_catalog loads the whole
 * catalog and keeps only schemas whose names start with the test's schema, since other tests share
 * the server; table_named then picks one table out of that result. Tests create objects with
 * run(), load the catalog, and check order, columns, keys, indexes and row counts, including
 * counts that must fail, time out or stop without disturbing the session's transaction or
 * settings. TearDown rolls back any open transaction and drops the tables the test left behind.
 */
#include "pg_server_fixture.hpp"
#include "server_log.hpp"

#include <algorithm>

namespace db_client {
namespace {

class PgCatalog : public testing_support::PgServerTest {
protected:
    /// The test's own schemas from a fresh catalog load: others run on the same server.
    Catalog own_catalog()
    {
        // On a failed load the test is marked failed, but an empty list is still returned, so
        // callers see no schemas and fail at their own asserts.
        auto catalog = load_catalog(connection());
        EXPECT_TRUE(catalog) << catalog.error();
        Catalog own;
        // starts_with also keeps schemas such as schema() + "_b", which the schema-order test
        // relies on.
        if (catalog)
            for (auto& schema_info : *catalog)
                if (schema_info.name.starts_with(schema()))
                    own.push_back(std::move(schema_info));
        return own;
    }

    /// `count` tables named t0001… with five columns, a primary key, a foreign key to the table
    /// before and an index each: a database of realistic size for the catalog.
    /// A hundred per transaction, and dropped as they were made: a thousand in one transaction
    /// would take most of the server's lock slots from the tests running beside it.
    void create_tables(int count)
    {
        // Batches of 100: first takes 1, 101, … and min clamps the last batch, so 250 tables run
        // as 1..100, 101..200 and 201..250. greatest(i - 1, 1) makes t0001 reference itself, since
        // it has no table before it, and lpad gives four-digit names, so name order matches number
        // order.
        for (int first = 1; first <= count; first += 100)
            run("DO $$ BEGIN FOR i IN " + std::to_string(first) + ".." + std::to_string(std::min(first + 99, count))
                + " LOOP EXECUTE format('CREATE TABLE %I (id int PRIMARY KEY, "
                  "parent int REFERENCES %I (id), label text, code varchar(12), added timestamptz)', "
                  "'t' || lpad(i::text, 4, '0'), 't' || lpad(greatest(i - 1, 1)::text, 4, '0')); "
                  "EXECUTE format('CREATE INDEX ON %I (label, code)', 't' || lpad(i::text, 4, '0')); END LOOP; END $$");
    }

    // The test may leave a transaction block open or aborted; rolling back first lets the drops
    // run on their own, and the result is ignored because outside a block there is nothing to roll
    // back.
    void TearDown() override
    {
        (void)execute(connection(), "ROLLBACK");
        // Up to 20 rounds of 100 drops, so up to 2000 tables, each round a separate statement so
        // its locks are released before the next; CASCADE removes foreign keys that point at a
        // table being dropped.
        for (int batch = 0; batch < 20; ++batch)
            (void)execute(connection(), "DO $$ DECLARE r record; BEGIN FOR r IN SELECT tablename FROM pg_tables WHERE "
                                        "schemaname = current_schema() LIMIT 100 LOOP EXECUTE format('DROP TABLE %I CASCADE', "
                                        "r.tablename); END LOOP; END $$");
        PgServerTest::TearDown();
    }

    // Returns a pointer into catalog, valid only while catalog lives, or nullptr when the schema
    // or the table is absent.
    static TableInfo const* table_named(Catalog const& catalog, std::string_view schema_name, std::string_view name)
    {
        for (auto const& schema_info : catalog)
            if (schema_info.name == schema_name)
                for (auto const& table : schema_info.tables)
                    if (table.name == name)
                        return &table;
        return nullptr;
    }
};

TEST_F(PgCatalog, SchemasTablesAndViewsInServerOrder)
{
    // The second schema shares the test schema's prefix, so own_catalog keeps it; TearDown drops
    // only tables in the current schema, so this test drops the schema itself at its end.
    std::string const second = schema() + "_b";
    run("CREATE SCHEMA " + quote_identifier(second, '"'));
    // zebra is created before apple, yet apple is expected first: tables and views come back in
    // name order, not creation order.
    run("CREATE TABLE zebra (id int)");
    run("CREATE TABLE apple (id int)");
    run("INSERT INTO apple VALUES (1), (2), (3)");
    run("CREATE VIEW middle AS SELECT * FROM apple");
    run("CREATE TABLE " + quote_identifier(second, '"') + ".only (x text)");
    auto catalog = own_catalog();
    ASSERT_EQ(catalog.size(), 2u);
    EXPECT_EQ(catalog[0].name, schema());
    EXPECT_EQ(catalog[1].name, second);
    ASSERT_EQ(catalog[0].tables.size(), 3u);
    EXPECT_EQ(catalog[0].tables[0].name, "apple");
    EXPECT_EQ(catalog[0].tables[0].row_count, 3u);
    EXPECT_FALSE(catalog[0].tables[0].is_view);
    EXPECT_EQ(catalog[0].tables[1].name, "middle");
    EXPECT_TRUE(catalog[0].tables[1].is_view);
    // A view gets no row count, while a table gets its exact count, 0 for an empty one.
    EXPECT_FALSE(catalog[0].tables[1].row_count);
    EXPECT_EQ(catalog[0].tables[2].name, "zebra");
    EXPECT_EQ(catalog[0].tables[2].row_count, 0u);
    ASSERT_EQ(catalog[1].tables.size(), 1u);
    EXPECT_EQ(catalog[1].tables[0].name, "only");
    run("DROP SCHEMA " + quote_identifier(second, '"') + " CASCADE");
}

TEST_F(PgCatalog, ColumnsKeysAndIndexes)
{
    run("CREATE TABLE artist (id int PRIMARY KEY, name text)");
    run("CREATE TABLE track (a int NOT NULL, b varchar(20) NOT NULL DEFAULT 'x', artist int REFERENCES artist(id), "
        "price numeric(6,2), added timestamptz, PRIMARY KEY (a, b))");
    run("CREATE UNIQUE INDEX track_b_a ON track (b, a)");
    run("CREATE INDEX track_price ON track (price)");
    auto catalog = own_catalog();
    auto const* track = table_named(catalog, schema(), "track");
    ASSERT_TRUE(track);
    ASSERT_EQ(track->columns.size(), 5u);
    // The fields run name, type text, default, two flags and kind; b's default is the server's
    // expression text, cast included.
    EXPECT_EQ(track->columns[0], (ColumnInfo { "a", "integer", std::nullopt, true, true, ColumnKind::Integer }));
    EXPECT_EQ(track->columns[1],
        (ColumnInfo { "b", "character varying", std::string("'x'::character varying"), true, true, ColumnKind::Text }));
    EXPECT_EQ(track->columns[2], (ColumnInfo { "artist", "integer", std::nullopt, false, false, ColumnKind::Integer }));
    EXPECT_EQ(track->columns[3].kind, ColumnKind::Numeric);
    EXPECT_EQ(track->columns[4].data_type, "timestamp with time zone");
    EXPECT_EQ(track->columns[4].kind, ColumnKind::Temporal);
    ASSERT_EQ(track->foreign_keys.size(), 1u);
    // Each foreign key names the local column, the referenced table and the referenced column.
    EXPECT_EQ(track->foreign_keys[0], (ForeignKeyInfo { "artist", "artist", "id" }));
    auto find_index = [&](std::string_view name) {
        return std::find_if(track->indexes.begin(), track->indexes.end(), [&](IndexInfo const& index) { return index.name == name; });
    };
    auto b_a = find_index("track_b_a");
    ASSERT_NE(b_a, track->indexes.end());
    EXPECT_EQ(b_a->columns, (std::vector<std::string> { "b", "a" }));
    EXPECT_TRUE(b_a->unique);
    auto price = find_index("track_price");
    ASSERT_NE(price, track->indexes.end());
    EXPECT_FALSE(price->unique);
    // The primary key's index appears under the server's generated name, with its columns in key
    // order.
    auto primary = find_index("track_pkey");
    ASSERT_NE(primary, track->indexes.end());
    EXPECT_EQ(primary->columns, (std::vector<std::string> { "a", "b" }));
    // Indexes are listed in name order.
    EXPECT_TRUE(std::is_sorted(track->indexes.begin(), track->indexes.end(),
        [](IndexInfo const& left, IndexInfo const& right) { return left.name < right.name; }));
}

/// Keys and indexes name their columns by number: a dropped column leaves a gap in the numbers,
/// a generated column's expression is no default, and an expression key part has no column.
TEST_F(PgCatalog, KeysFindTheirColumnsPastDroppedAndGeneratedOnes)
{
    // x, dropped, y and z get numbers 1 to 4; after the drop, y keeps number 3, so keys must look
    // columns up by number, not by list position.
    run("CREATE TABLE gap (x int, dropped int, y int PRIMARY KEY, z int GENERATED ALWAYS AS (y * 2) STORED)");
    run("ALTER TABLE gap DROP COLUMN dropped");
    run("CREATE TABLE child (w int, gone int, y_ref int REFERENCES gap (y))");
    run("ALTER TABLE child DROP COLUMN gone");
    run("CREATE INDEX gap_expr ON gap (lower(x::text), z)");
    auto catalog = own_catalog();
    auto const* gap = table_named(catalog, schema(), "gap");
    auto const* child = table_named(catalog, schema(), "child");
    ASSERT_TRUE(gap && child);
    ASSERT_EQ(gap->columns.size(), 3u);
    EXPECT_EQ(gap->columns[0].name, "x");
    EXPECT_FALSE(gap->columns[0].primary_key);
    EXPECT_EQ(gap->columns[1].name, "y");
    EXPECT_TRUE(gap->columns[1].primary_key);
    EXPECT_EQ(gap->columns[2].name, "z");
    EXPECT_FALSE(gap->columns[2].default_value);
    ASSERT_EQ(child->foreign_keys.size(), 1u);
    EXPECT_EQ(child->foreign_keys[0], (ForeignKeyInfo { "y_ref", "gap", "y" }));
    auto expression = std::find_if(
        gap->indexes.begin(), gap->indexes.end(), [](IndexInfo const& index) { return index.name == "gap_expr"; });
    ASSERT_NE(expression, gap->indexes.end());
    // Only z is listed: the lower(x::text) part has no column and is left out.
    EXPECT_EQ(expression->columns, (std::vector<std::string> { "z" }));
}

TEST_F(PgCatalog, NamesWithDoubleQuotes)
{
    // Doubled quotes in the SQL stand for one quote character in each name.
    run("CREATE TABLE \"say \"\"hi\"\"\" (\"quoted \"\"col\"\"\" int PRIMARY KEY)");
    run("INSERT INTO \"say \"\"hi\"\"\" VALUES (1), (2)");
    auto catalog = own_catalog();
    // The catalog gives the name unescaped, and the count of 2 shows the row count statement
    // quoted the name correctly.
    auto const* table = table_named(catalog, schema(), "say \"hi\"");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->row_count, 2u);
    ASSERT_EQ(table->columns.size(), 1u);
    EXPECT_EQ(table->columns[0].name, "quoted \"col\"");
    EXPECT_TRUE(table->columns[0].primary_key);
}

TEST_F(PgCatalog, CountWithoutSelectRightsIsAbsent)
{
    run("CREATE TABLE secret (id int)");
    run("INSERT INTO secret VALUES (1)");
    // The owner gives up its own right to read; the table stays listed.
    run("REVOKE SELECT ON secret FROM CURRENT_USER");
    auto catalog = own_catalog();
    auto const* table = table_named(catalog, schema(), "secret");
    ASSERT_TRUE(table);
    // Without the right to read, the count is absent but the columns are still listed.
    EXPECT_FALSE(table->row_count);
    EXPECT_EQ(table->columns.size(), 1u);
}

// Inside an open transaction block a failed statement would abort the whole block; the later
// INSERT and COMMIT must both succeed and both rows be kept.
TEST_F(PgCatalog, AFailedCountInsideATransactionBlockLeavesTheTransactionIntact)
{
    run("CREATE TABLE secret (id int)");
    run("CREATE TABLE open (id int)");
    run("REVOKE SELECT ON secret FROM CURRENT_USER");
    run("BEGIN");
    run("INSERT INTO open VALUES (1)");
    auto catalog = own_catalog();
    // secret's count is absent, while open's count of 1 includes the uncommitted row because the
    // count runs in the same session.
    EXPECT_FALSE(table_named(catalog, schema(), "secret")->row_count);
    EXPECT_EQ(table_named(catalog, schema(), "open")->row_count, 1u);
    run("INSERT INTO open VALUES (2)");
    run("COMMIT");
    EXPECT_EQ(text("SELECT count(*) FROM open"), "2");
}

TEST_F(PgCatalog, CountsAreBoundedToTwoSecondsAndTheTimeoutIsPutBack)
{
    run("CREATE TABLE locked (id int)");
    run("CREATE TABLE free (id int)");
    // Another session holds a lock that makes COUNT(*) wait.
    auto other = pg_connect(saved());
    ASSERT_TRUE(other) << other.error();
    ASSERT_TRUE(execute(*other, "BEGIN"));
    auto locked = execute(*other, "LOCK TABLE " + schema_ident() + ".locked IN ACCESS EXCLUSIVE MODE");
    ASSERT_TRUE(locked) << locked.error();
    // A session timeout longer than the bound in the test's name; SHOW must still return it after
    // the load.
    run("SET statement_timeout = '5min'");
    auto catalog = own_catalog();
    // The count on locked times out and is absent, while free still gets its exact 0.
    EXPECT_FALSE(table_named(catalog, schema(), "locked")->row_count);
    EXPECT_EQ(table_named(catalog, schema(), "free")->row_count, 0u);
    EXPECT_EQ(text("SHOW statement_timeout"), "5min");
    ASSERT_TRUE(execute(*other, "ROLLBACK"));
}

TEST_F(PgCatalog, AThousandTablesAreReadWithFiveStatements)
{
    create_tables(1000);
    auto log = testing_support::PgServerLog::open();
    ASSERT_TRUE(log) << log.error();
    // log_statement = 'all' makes the server log every statement; statements_since keeps only this
    // backend's pid after the mark, so statements from tests running beside this one are not
    // counted.
    run("SET log_statement = 'all'");
    int const pid = PQbackendPID(connection().raw());
    auto const mark = log->mark();
    auto catalog = load_structure(connection(), {});
    ASSERT_TRUE(catalog) << catalog.error();
    auto const statements = log->statements_since(mark, pid);
    // Five statements for a thousand tables shows that loading does not issue a query per table.
    EXPECT_EQ(statements.size(), 5u);
    auto own = std::find_if(catalog->begin(), catalog->end(), [&](SchemaInfo const& info) { return info.name == schema(); });
    ASSERT_NE(own, catalog->end());
    ASSERT_EQ(own->tables.size(), 1000u);
    // Index 41 is t0042: the list is zero-based and in name order, and zero padding makes name
    // order equal number order.
    TableInfo const& table = own->tables[41];
    EXPECT_EQ(table.name, "t0042");
    EXPECT_EQ(table.columns.size(), 5u);
    EXPECT_TRUE(table.columns[0].primary_key);
    EXPECT_EQ(table.foreign_keys, (std::vector<ForeignKeyInfo> { { "parent", "t0041", "id" } }));
    // The primary key's index plus the (label, code) index that create_tables adds.
    EXPECT_EQ(table.indexes.size(), 2u);
    // load_structure leaves row counts absent.
    EXPECT_FALSE(table.row_count);
}

TEST_F(PgCatalog, CompositeForeignKeysPairTheirColumnsByPosition)
{
    run("CREATE TABLE track (a int, b varchar(20), PRIMARY KEY (a, b))");
    // pair declares y before x, but the key lists (x, y): foreign keys follow key position,
    // pairing x with a and y with b.
    run("CREATE TABLE pair (y varchar(20), x int, FOREIGN KEY (x, y) REFERENCES track (a, b))");
    auto catalog = own_catalog();
    auto const* pair = table_named(catalog, schema(), "pair");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->foreign_keys, (std::vector<ForeignKeyInfo> { { "x", "track", "a" }, { "y", "track", "b" } }));
}

TEST_F(PgCatalog, LargeTablesGetTheStatisticsEstimateAndSmallOnesAnExactCount)
{
    run("CREATE TABLE big (id int)");
    run("CREATE TABLE small (id int)");
    run("INSERT INTO big SELECT generate_series(1, 150000)");
    run("INSERT INTO small VALUES (1), (2)");
    // Statistics are taken after both inserts, so only small gets the row added after them.
    run("ANALYZE big");
    run("ANALYZE small");
    // Rows added after the statistics are only in the exact count.
    run("INSERT INTO small VALUES (3)");
    // gone was never created, so its count cannot be taken.
    auto counts = count_rows(connection(), { { schema(), "big" }, { schema(), "small" }, { schema(), "gone" } }, {});
    ASSERT_EQ(counts.size(), 3u);
    auto const find = [&](std::string_view name) {
        return *std::find_if(counts.begin(), counts.end(), [&](TableRowCount const& count) { return count.table.table == name; });
    };
    EXPECT_TRUE(find("big").is_estimate);
    ASSERT_TRUE(find("big").rows);
    // big comes from the statistics, so only a value within 10% of 150000 is required.
    EXPECT_NEAR(static_cast<double>(*find("big").rows), 150000.0, 15000.0);
    // small gets an exact 3, including the row added after ANALYZE.
    EXPECT_EQ(find("small"), (TableRowCount { { schema(), "small" }, 3, false }));
    // A missing table is still reported, with no rows and not marked as an estimate.
    EXPECT_EQ(find("gone"), (TableRowCount { { schema(), "gone" }, std::nullopt, false }));
}

TEST_F(PgCatalog, StoppedCountsLeaveTheConnectionAsItWas)
{
    create_tables(100);
    std::vector<TableRef> tables;
    for (int index = 1; index <= 100; ++index) {
        std::string name = std::to_string(index);
        // Builds the names t0001 to t0100 with the same zero padding as create_tables.
        tables.push_back({ schema(), "t" + std::string(4 - name.size(), '0') + name });
    }
    run("SET statement_timeout = '5min'");
    for (bool in_transaction : { false, true }) {
        SCOPED_TRACE(in_transaction ? "inside a transaction block" : "outside a transaction block");
        if (in_transaction) {
            run("BEGIN");
            // This uncommitted row is visible to the count in the same session, so t0001 is
            // expected to count 1 in this pass.
            run("INSERT INTO t0001 (id) VALUES (1)");
        }
        int asked = 0;
        // Asked before the estimates and before each batch: stops after the first batch.
        auto counts = count_rows(connection(), tables, [&] { return ++asked > 2; });
        EXPECT_GE(counts.size(), 1u);
        // Stopping after the first batch leaves at least one count and fewer than all 100.
        EXPECT_LT(counts.size(), tables.size());
        EXPECT_EQ(counts.front(), (TableRowCount { tables.front(), in_transaction ? 1u : 0u, false }));
        // After stopping, the session's timeout and transaction state are unchanged, so t0001
        // still shows the uncommitted row inside the block.
        EXPECT_EQ(text("SHOW statement_timeout"), "5min");
        EXPECT_EQ(text("SELECT count(*) FROM t0001"), in_transaction ? "1" : "0");
        if (in_transaction)
            run("COMMIT");
    }
}

} // namespace
} // namespace db_client
