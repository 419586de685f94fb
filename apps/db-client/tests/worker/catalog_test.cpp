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
    Case const cases[] = {
        { "int4", ColumnKind::Integer }, { "point", ColumnKind::Integer }, { "interval", ColumnKind::Integer },
        { "Boolean", ColumnKind::Boolean }, { "character varying(20)", ColumnKind::Text }, { "", ColumnKind::Blob },
        { "BLOB", ColumnKind::Blob }, { "double precision", ColumnKind::Real }, { "float8", ColumnKind::Real },
        { "timestamp with time zone", ColumnKind::Temporal }, { "DATE", ColumnKind::Temporal },
        { "NUMERIC(10,2)", ColumnKind::Numeric }, { "money", ColumnKind::Numeric }, { "jsonb", ColumnKind::Other },
        { "bytea", ColumnKind::Other }, { "geometry", ColumnKind::Other },
    };
    for (auto const& c : cases)
        EXPECT_EQ(column_kind_for_type(c.type), c.kind) << c.type;
    EXPECT_EQ(column_kind_mark(ColumnKind::Integer), "#");
    EXPECT_EQ(column_kind_mark(ColumnKind::Other), "•");
}

TEST(PageQuery, QuotesAndDoublesTheQuoteCharacter)
{
    EXPECT_EQ(page_sql("main", "tracks", '"', 100, 0), "SELECT * FROM \"main\".\"tracks\" LIMIT 100 OFFSET 0");
    EXPECT_EQ(page_sql("s", "we\"ird", '"', 5, 10), "SELECT * FROM \"s\".\"we\"\"ird\" LIMIT 5 OFFSET 10");
    EXPECT_EQ(page_sql("shop", "or`ders", '`', 100, 200), "SELECT * FROM `shop`.`or``ders` LIMIT 100 OFFSET 200");
}

TEST(RowCountText, ExactCountsAsDigitsAndEstimatesMarked)
{
    struct Case {
        std::optional<std::uint64_t> rows;
        bool is_estimate;
        char const* label;
        char const* text;
    };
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
    Catalog catalog { { "public", { orders, report } }, { "archive", { orders } } };
    EXPECT_EQ(countable_tables(catalog), (std::vector<TableRef> { { "public", "orders" }, { "archive", "orders" } }));
    apply_row_counts(catalog,
        { { { "archive", "orders" }, 2'500'000, true }, { { "public", "orders" }, std::nullopt, false },
            { { "public", "gone" }, 7, false } });
    EXPECT_FALSE(catalog[0].tables[0].row_count);
    EXPECT_EQ(catalog[1].tables[0].row_count, 2'500'000u);
    EXPECT_TRUE(catalog[1].tables[0].row_count_is_estimate);
    EXPECT_EQ(row_counts_of(catalog), (std::vector<TableRowCount> { { { "archive", "orders" }, 2'500'000, true } }));
}

} // namespace
} // namespace db_client
