/*
 * Unit tests for the catalog and page-query helpers. They cover how type names map to column
 * kinds, the SQL text and bound parameters page_statement builds for each engine and anchor, and
 * the default browse order. They also cover how key columns are split off fetched pages, how row
 * counts are written as labels, and how counts are carried into a catalog. Expected SQL is
 * compared as exact strings, so any change in quoting, spacing or clause order fails here.
 */
#include "catalog.hpp"
#include "page_query.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

TEST(ColumnKind, ClassifiesByTheFirstMatchingSubstring)
{
    struct Case {
        char const* type;
        ColumnKind kind;
    };
    // The cases show that matching goes by substring, not by whole name. "point" and "interval"
    // contain "int" and come out Integer, and "Boolean" matches despite its capital. An empty type
    // name counts as Blob.
    Case const cases[] = {
        { "int4", ColumnKind::Integer }, { "point", ColumnKind::Integer }, { "interval", ColumnKind::Integer },
        { "Boolean", ColumnKind::Boolean }, { "character varying(20)", ColumnKind::Text }, { "", ColumnKind::Blob },
        { "BLOB", ColumnKind::Blob }, { "double precision", ColumnKind::Real }, { "float8", ColumnKind::Real },
        { "timestamp with time zone", ColumnKind::Temporal }, { "DATE", ColumnKind::Temporal },
        { "NUMERIC(10,2)", ColumnKind::Numeric }, { "money", ColumnKind::Numeric }, { "jsonb", ColumnKind::Other },
        { "bytea", ColumnKind::Other }, { "geometry", ColumnKind::Other },
    };
    // The type text is streamed, so a failing case names itself.
    for (auto const& c : cases)
        EXPECT_EQ(column_kind_for_type(c.type), c.kind) << c.type;
    EXPECT_EQ(column_kind_mark(ColumnKind::Integer), "#");
    EXPECT_EQ(column_kind_mark(ColumnKind::Other), "•");
}

TEST(PageQuery, StatementsQuoteNamesAndBindKeys)
{
    using namespace page_anchor;
    TableOrder const by_id { { "id" } };
    // The second key name holds a backquote, which MySQL quoting must double.
    TableOrder const by_pair { { "a", "b`c" } };
    TableOrder const rowid { { "rowid" }, true };
    // A descending sort on a column whose name holds a double quote; id stays the key that breaks
    // ties.
    TableOrder sorted { { "id" }, false, "sc\"ore", false };
    TableRef const odd { "s", "we\"ird" };
    struct Case {
        char const* name;
        PageRequest request;
        Engine engine;
        char const* sql;
        std::size_t parameters;
        bool reversed;
    };
    // Each engine quotes with its own character and doubles only that character. So "we\"ird"
    // becomes "we""ird" for SQLite and Postgres but keeps its double quote inside MySQL
    // backquotes. Key columns are selected ahead of page_rows.*. Anchors from the end or before a
    // key flip the order to DESC and set reversed. Postgres numbers its placeholders $1, $2, while
    // the others use ?. The text "x'; --" shows up only as a bound parameter and never in the SQL.
    // rowid stays unquoted.
    Case const cases[] = {
        { "no key", { odd, {}, FromStart { 200 }, 100 }, Engine::Sqlite,
            R"(SELECT "page_rows".* FROM "s"."we""ird" AS "page_rows" LIMIT 100 OFFSET 200)", 0, false },
        { "key from the start", { odd, by_id, FromStart {}, 5 }, Engine::Mysql,
            "SELECT `id`, `page_rows`.* FROM `s`.`we\"ird` AS `page_rows` ORDER BY `id` ASC LIMIT 5", 0, false },
        { "key from the end", { odd, by_id, FromEnd { 7 }, 5 }, Engine::Sqlite,
            R"(SELECT "id", "page_rows".* FROM "s"."we""ird" AS "page_rows" ORDER BY "id" DESC LIMIT 5 OFFSET 7)", 0, true },
        { "after a key", { odd, by_id, After { { std::int64_t { 9 } } }, 5 }, Engine::Postgres,
            R"(SELECT "id", "page_rows".* FROM "s"."we""ird" AS "page_rows" WHERE "id" > $1 ORDER BY "id" ASC LIMIT 5)", 1,
            false },
        { "before a pair", { odd, by_pair, Before { { std::int64_t { 1 }, std::string("x'; --") } }, 5 }, Engine::Mysql,
            "SELECT `a`, `b``c`, `page_rows`.* FROM `s`.`we\"ird` AS `page_rows` WHERE (`a`, `b``c`) < (?, ?) "
            "ORDER BY `a` DESC, `b``c` DESC LIMIT 5",
            2, true },
        { "rowid", { { "main", "t" }, rowid, After { { std::int64_t { 3 } } }, 2 }, Engine::Sqlite,
            R"(SELECT rowid, "page_rows".* FROM "main"."t" AS "page_rows" WHERE rowid > ? ORDER BY rowid ASC LIMIT 2)", 1,
            false },
        { "sorted descending, key breaks ties", { odd, sorted, FromEnd {}, 3 }, Engine::Sqlite,
            R"(SELECT "id", "page_rows".* FROM "s"."we""ird" AS "page_rows" ORDER BY "sc""ore" ASC, "id" ASC LIMIT 3)", 0,
            true },
    };
    // ASSERT_TRUE stops the whole test at the first case that yields no statement.
    for (auto const& c : cases) {
        auto statement = page_statement(c.request, c.engine);
        ASSERT_TRUE(statement) << c.name << ": " << statement.error();
        EXPECT_EQ(statement->sql, c.sql) << c.name;
        EXPECT_EQ(statement->parameters.size(), c.parameters) << c.name;
        EXPECT_EQ(statement->reversed, c.reversed) << c.name;
    }
    // A key anchor needs the key order; a table without any order is read from its start.
    EXPECT_FALSE(page_statement({ odd, sorted, After { { std::int64_t { 1 } } }, 5 }, Engine::Sqlite));
    // by_pair has two key columns but the anchor carries one value, and no statement is built.
    EXPECT_FALSE(page_statement({ odd, by_pair, After { { std::int64_t { 1 } } }, 5 }, Engine::Sqlite));
    EXPECT_FALSE(page_statement({ odd, {}, FromEnd {}, 5 }, Engine::Sqlite));
}

TEST(PageQuery, FiltersBindTheirValuesAndComeBeforeTheKey)
{
    using namespace page_anchor;
    std::vector<ColumnFilter> const filters { { "na`me", FilterOp::Contains, "50%_off!'" }, { "n", FilterOp::Greater, "3" },
        { "n", FilterOp::IsNull, "ignored" } };
    PageRequest const request { { "s", "t" }, TableOrder { { "id" } }, After { { std::int64_t { 7 } } }, 10, filters };
    auto pg = page_statement(request, Engine::Postgres);
    ASSERT_TRUE(pg) << pg.error();
    // Filters appear in the order given, ahead of the key condition, so the key value becomes $3.
    // Contains casts the column to text and uses ILIKE on Postgres and LIKE on MySQL, both with
    // '!' as the escape. IsNull binds nothing, so its "ignored" text never appears.
    EXPECT_EQ(pg->sql,
        R"(SELECT "id", "page_rows".* FROM "s"."t" AS "page_rows" WHERE CAST("na`me" AS TEXT) ILIKE $1 ESCAPE '!' )"
        R"(AND "n" > $2 AND "n" IS NULL AND "id" > $3 ORDER BY "id" ASC LIMIT 10)");
    // The Contains text is wrapped in % and each %, _ and ! inside is escaped with !, so
    // "50%_off!'" becomes "%50!%!_off!!'%". The quote needs no escape because the value is bound.
    EXPECT_EQ(pg->parameters,
        (std::vector<CellValue> { std::string("%50!%!_off!!'%"), std::string("3"), std::int64_t { 7 } }));
    auto mysql = page_statement(request, Engine::Mysql);
    ASSERT_TRUE(mysql);
    EXPECT_EQ(mysql->sql,
        "SELECT `id`, `page_rows`.* FROM `s`.`t` AS `page_rows` WHERE CAST(`na``me` AS CHAR) LIKE ? ESCAPE '!' "
        "AND `n` > ? AND `n` IS NULL AND `id` > ? ORDER BY `id` ASC LIMIT 10");
    // Both engines get the same parameter list; only the placeholders differ.
    EXPECT_EQ(mysql->parameters, pg->parameters);
}

TEST(PageQuery, BrowseOrderIsThePrimaryKeyElseTheRowid)
{
    TableInfo table;
    table.columns = { { "a", "int", {}, false, false }, { "k2", "int", {}, true, true }, { "k1", "int", {}, true, true } };
    // The key follows column order, so k2, listed first, leads, even though k1 sorts earlier by
    // name.
    EXPECT_EQ(browse_order(table, Engine::Postgres).key, (std::vector<std::string> { "k2", "k1" }));
    // With no primary key, MySQL has no key at all, while SQLite falls back to the rowid.
    table.columns[1].primary_key = table.columns[2].primary_key = false;
    EXPECT_TRUE(browse_order(table, Engine::Mysql).key.empty());
    EXPECT_TRUE(browse_order(table, Engine::Sqlite).rowid);
    table.is_view = true;
    // A view has an empty key even on SQLite.
    EXPECT_TRUE(browse_order(table, Engine::Sqlite).key.empty());
}

TEST(PageQuery, KeysSplitOffAndBackwardPagesPutInOrder)
{
    QueryResult result;
    // The first column is the key copy selected ahead of the table's own columns; key_columns = 1
    // tells table_page to strip it.
    result.columns = { "id", "id", "name" };
    result.kinds = { ValueKind::Cell, ValueKind::Cell, ValueKind::Cell };
    result.rows = { { std::int64_t { 9 }, std::int64_t { 9 }, std::string("c") },
        { std::int64_t { 8 }, std::int64_t { 8 }, std::string("b") } };
    PageStatement statement;
    statement.key_columns = 1;
    statement.reversed = true;
    // The page arrived reversed (9, then 8) and is put back in ascending order: the first row is
    // 8, first_key is 8 and last_key is 9.
    auto page = table_page(result, statement);
    EXPECT_EQ(page.result.columns, (std::vector<std::string> { "id", "name" }));
    EXPECT_EQ(page.result.kinds.size(), 2u);
    EXPECT_EQ(page.result.rows.front(), (Row { std::int64_t { 8 }, std::string("b") }));
    EXPECT_EQ(page.first_key, std::vector<CellValue> { std::int64_t { 8 } });
    EXPECT_EQ(page.last_key, std::vector<CellValue> { std::int64_t { 9 } });
}

TEST(RowCountText, ExactCountsAsDigitsAndEstimatesMarked)
{
    struct Case {
        std::optional<std::uint64_t> rows;
        bool is_estimate;
        char const* label;
        char const* text;
    };
    // Exact counts stay plain digits with no separators, and a missing count gives empty texts.
    // Estimates keep two significant digits: 123456 becomes ≈120K and "about 120,000", and 2134567
    // becomes ≈2.1M. 2000001 drops the trailing .0 to give ≈2M, and 9960000 rounds up to ≈10M.
    Case const cases[] = {
        { std::nullopt, false, "", "" },
        { 0, false, "0", "0 rows" },
        { 100000, false, "100000", "100000 rows" },
        { 123456, true, "≈120K", "about 120,000 rows" },
        { 2134567, true, "≈2.1M", "about 2,100,000 rows" },
        { 2000001, true, "≈2M", "about 2,000,000 rows" },
        { 9960000, true, "≈10M", "about 10,000,000 rows" },
        { 45678901, true, "≈46M", "about 46,000,000 rows" },
        { 3210000000, true, "≈3.2B", "about 3,200,000,000 rows" },
    };
    for (auto const& c : cases) {
        TableInfo table;
        table.row_count = c.rows;
        table.row_count_is_estimate = c.is_estimate;
        EXPECT_EQ(row_count_label(table), c.label) << c.label;
        EXPECT_EQ(row_count_text(table), c.text) << c.text;
    }
}

TEST(RowCounts, ApplyToTheTablesTheyNameAndCarryOver)
{
    TableInfo orders;
    orders.name = "orders";
    TableInfo report;
    report.name = "report";
    report.is_view = true;
    // "orders" exists in both schemas; the view "report" is left out of the countable tables.
    Catalog catalog { { "public", { orders, report } }, { "archive", { orders } } };
    EXPECT_EQ(countable_tables(catalog), (std::vector<TableRef> { { "public", "orders" }, { "archive", "orders" } }));
    // Counts are matched by schema and name. archive.orders gets an estimate, public.orders gets
    // no count, and public.gone names no table and changes nothing.
    apply_row_counts(catalog,
        { { { "archive", "orders" }, 2'500'000, true }, { { "public", "orders" }, std::nullopt, false },
            { { "public", "gone" }, 7, false } });
    EXPECT_FALSE(catalog[0].tables[0].row_count);
    EXPECT_EQ(catalog[1].tables[0].row_count, 2'500'000u);
    EXPECT_TRUE(catalog[1].tables[0].row_count_is_estimate);
    // Only tables that hold a count are carried over.
    EXPECT_EQ(row_counts_of(catalog), (std::vector<TableRowCount> { { { "archive", "orders" }, 2'500'000, true } }));
}

} // namespace
} // namespace db_client
