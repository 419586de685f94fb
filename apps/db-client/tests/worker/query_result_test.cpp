/*
 * Tests RowCollector's row, cell and weight budgets, the wording of result_summary, and trim_sql's
 * removal of Unicode white space.
 */
#include "query_result.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

Row int_row(std::size_t cells)
{
    return Row(cells, CellValue(std::int64_t { 1 }));
}

/// Offers rows the way an engine does and returns the collected result.
QueryResult collect(std::size_t available_rows, auto make_row)
{
    // Mirrors an engine loop: it stops as soon as the collector refuses more rows or keep returns
    // false.
    RowCollector collector({ "c" });
    for (std::size_t index = 0; index < available_rows; ++index) {
        if (!collector.accepts_more())
            break;
        if (!collector.keep(make_row()))
            break;
    }
    return std::move(collector).finish(Stopwatch {});
}

TEST(RowCollector, RowLimitSetsTruncatedOnlyWhenARowIsLeftOut)
{
    // Exactly 1000 rows fit and the result is not truncated; offering 1001 keeps 1000 and marks it
    // truncated.
    auto exact = collect(1000, [] { return int_row(1); });
    EXPECT_EQ(exact.rows.size(), 1000u);
    EXPECT_FALSE(exact.truncated);

    auto over = collect(1001, [] { return int_row(1); });
    EXPECT_EQ(over.rows.size(), 1000u);
    EXPECT_TRUE(over.truncated);
    EXPECT_TRUE(over.returns_rows);
    EXPECT_FALSE(over.affected.has_value());
}

TEST(RowCollector, CellAndWeightBudgets)
{
    auto wide = collect(500, [] { return int_row(300); });
    // 333 rows of 300 cells, 99,900 cells in all, fit before the cell budget stops the collector.
    EXPECT_EQ(wide.rows.size(), 333u);
    EXPECT_TRUE(wide.truncated);

    // Each row is a single text cell already cut to the text limit, so the weight budget stops the
    // collector at 511 rows.
    auto heavy = collect(1000, [] { return Row { make_text_cell(std::string(5 * 1024 * 1024, 'x')) }; });
    EXPECT_EQ(heavy.rows.size(), 511u);
    EXPECT_TRUE(heavy.truncated);
}

TEST(QueryResult, SummaryText)
{
    QueryResult rows;
    rows.returns_rows = true;
    rows.rows.resize(1000);
    rows.truncated = true;
    rows.elapsed_ms = 12.54;
    // "+" marks a truncated result; the time is shown to one decimal, so 12.54 becomes 12.5.
    EXPECT_EQ(result_summary(rows), "1000 rows+ · 12.5 ms");
    rows.rows.resize(1);
    rows.truncated = false;
    EXPECT_EQ(result_summary(rows), "1 row · 12.5 ms");

    QueryResult effect;
    effect.affected = 3;
    effect.elapsed_ms = 0.4;
    EXPECT_EQ(result_summary(effect), "3 rows affected · 0.4 ms");
    effect.affected.reset();
    // A statement without an affected count reads as 0 rows affected.
    EXPECT_EQ(result_summary(effect), "0 rows affected · 0.4 ms");
    effect.affected = 1;
    EXPECT_EQ(result_summary(effect), "1 row affected · 0.4 ms");
}

TEST(TrimSql, TrimsUnicodeWhiteSpace)
{
    EXPECT_EQ(trim_sql(" \t\n SELECT 1 \r\n"), "SELECT 1");
    // No-break space, ideographic space and line separator are trimmed along with ASCII white
    // space.
    EXPECT_EQ(trim_sql("\u00A0\u3000SELECT 'é'\u2028"), "SELECT 'é'");
    EXPECT_EQ(trim_sql(" \n\t "), "");
    // A non-ASCII letter is kept whole, not mistaken for space.
    EXPECT_EQ(trim_sql("é"), "é");
}

} // namespace
} // namespace db_client
