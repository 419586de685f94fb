/*
 * Tests display_order, which returns the row indices of a result in the order the grid shows them
 * when one column is sorted. Each case builds a one-column result, sorts it both ways, and
 * compares the cell_display_text of the rows in that order. Together the cases pin down the sort
 * rules. NULL comes first when ascending, and integers and doubles share one number line with NaN
 * after every other number. Numbers come before texts, texts compare case-insensitively, ties keep
 * result order, and Decimal-kind columns compare by exact value.
 */
#include "grid_sort.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace db_client {
namespace {

using ::testing::ElementsAreArray;

// Each cell becomes a row of its own, so ordering column 0 orders the cells.
QueryResult single_column(std::vector<CellValue> const& cells)
{
    QueryResult result;
    result.columns = { "value" };
    result.returns_rows = true;
    for (CellValue const& cell : cells)
        result.rows.push_back({ cell });
    return result;
}

// Maps an order of row indices to the texts shown, so expectations read as the grid paints them.
std::vector<std::string> shown(QueryResult const& result, std::vector<std::size_t> const& order)
{
    std::vector<std::string> texts;
    for (std::size_t index : order)
        texts.push_back(cell_display_text(result.rows.at(index).at(0)));
    return texts;
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct SortCase {
    char const* name;
    std::vector<CellValue> cells;
    std::vector<std::string> ascending;
    std::vector<std::string> descending;
};

class SortOrder : public ::testing::TestWithParam<SortCase> { };

TEST_P(SortOrder, AscendingAndDescending)
{
    auto const& c = GetParam();
    QueryResult const result = single_column(c.cells);
    EXPECT_THAT(shown(result, display_order(result, 0, true)), ElementsAreArray(c.ascending));
    EXPECT_THAT(shown(result, display_order(result, 0, false)), ElementsAreArray(c.descending));
}

// Descending is not the reverse of ascending where values tie: A and a keep result order both
// ways, as do Émile and émile, which lower-case alike and sort after Zoë. NaN sits after 1 when
// ascending and before it when descending, with NULL at the other end.
INSTANTIATE_TEST_SUITE_P(GridSort, SortOrder,
    ::testing::Values(
        SortCase { "numbers_by_value", { std::int64_t(10), NullCell {}, std::int64_t(9) }, { "NULL", "9", "10" },
            { "10", "9", "NULL" } },
        SortCase { "texts_lower_cased_ties_keep_result_order", { "b", "A", "a" }, { "A", "a", "b" }, { "b", "A", "a" } },
        SortCase { "unicode_lower_casing", { "Émile", "ezra", "émile", "Zoë" }, { "ezra", "Zoë", "Émile", "émile" },
            { "Émile", "émile", "Zoë", "ezra" } },
        SortCase { "integers_and_floats_together", { 2.5, std::int64_t(2), std::int64_t(3), -1.0 },
            { "-1.0", "2", "2.5", "3" }, { "3", "2.5", "2", "-1.0" } },
        SortCase { "nan_after_every_other_number", { NaN, std::int64_t(1), NullCell {}, NaN, -INF },
            { "NULL", "-inf", "1", "NaN", "NaN" }, { "NaN", "NaN", "1", "-inf", "NULL" } },
        SortCase { "numbers_before_texts", { "9", std::int64_t(10), "abc", std::int64_t(9), BinaryCell { 3, "abc" } },
            { "9", "10", "9", "abc", "«3 bytes»" }, { "«3 bytes»", "abc", "9", "10", "9" } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(GridSort, DecimalColumnsSortByExactValue)
{
    // Texts as a server writes NUMERIC, with an integer, a double and a non-number among them.
    QueryResult result = single_column({ "100.00", NullCell {}, "1.25", "-2", "10.00", "0.00", "1e2", "-10.5",
        "NaN", "Infinity", "-Infinity", std::int64_t(3), 1.2500000000000002, "n/a", "0.30000000000000000001", 0.3 });
    // Marking the column Decimal makes its texts compare as exact numbers, with -Infinity first,
    // then Infinity, NaN and finally n/a. The double 0.3 sorts before 0.30000000000000000001,
    // which a double could not tell apart from it, and 100.00 and 1e2 tie.
    result.kinds = { ValueKind::Decimal };
    std::vector<std::string> const ascending { "NULL", "-Infinity", "-10.5", "-2", "0.00", "0.3",
        "0.30000000000000000001", "1.25", "1.2500000000000002", "3", "10.00", "100.00", "1e2", "Infinity", "NaN",
        "n/a" };
    EXPECT_THAT(shown(result, display_order(result, 0, true)), ElementsAreArray(ascending));
    // Equal values keep result order either way.
    std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    // Plain reversal gives 1e2 before 100.00, so the fourth and fifth entries are swapped back to
    // result order for that tie.
    std::swap(descending[3], descending[4]);
    EXPECT_THAT(shown(result, display_order(result, 0, false)), ElementsAreArray(descending));

    // Without the kind the same texts sort as text.
    result.kinds.clear();
    // As text, the three numeric cells 0.3, 1.2500000000000002 and 3 follow NULL, and the texts
    // start at index 4 with -10.5.
    EXPECT_EQ(shown(result, display_order(result, 0, true)).at(4), "-10.5");
}

// A sort needs a consistent order: whatever order the rows arrive in, distinct values come out
// the same. Comparing numbers with texts by text, or NaN as equal to every number, breaks this.
TEST(GridSort, TheOrderDoesNotDependOnTheRowsArrival)
{
    std::vector<CellValue> cells { std::int64_t(10), "9", std::int64_t(9), "10a", 2.5, NaN, "Apple", "apricot",
        NullCell {}, std::int64_t(-4), BinaryCell {}, "ß", 1e20 };
    std::vector<std::string> expected;
    // A fixed seed makes the 300 shuffles repeat from run to run; the first round's order becomes
    // the one every later round must match.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::ranges::shuffle(cells, random);
        QueryResult const result = single_column(cells);
        std::vector<std::string> const sorted = shown(result, display_order(result, 0, true));
        if (expected.empty())
            expected = sorted;
        ASSERT_EQ(sorted, expected) << "round " << round;
    }
    // Integers and the double 1e20 share one number line that NaN closes. The texts follow, with
    // 10a and 9 before the letters and ß after the binary cell's «0 bytes».
    EXPECT_THAT(expected,
        ElementsAreArray({ "NULL", "-4", "2.5", "9", "10", "100000000000000000000", "NaN", "10a", "9", "Apple",
            "apricot", "«0 bytes»", "ß" }));
}

// Row 1 has no second cell and sorts before the NULL in row 2. A column past every row, like no
// sort column at all, leaves result order in both directions.
TEST(GridSort, ShortRowsSortFirstAndAColumnNoRowReachesSortsNothing)
{
    QueryResult result;
    result.columns = { "id", "note" };
    result.rows = { { std::int64_t(1), "x" }, { std::int64_t(2) }, { std::int64_t(3), NullCell {} } };
    EXPECT_THAT(display_order(result, 1, true), ElementsAreArray({ 1u, 2u, 0u }));
    EXPECT_THAT(display_order(result, 7, true), ElementsAreArray({ 0u, 1u, 2u }));
    EXPECT_THAT(display_order(result, 7, false), ElementsAreArray({ 0u, 1u, 2u }));
    EXPECT_THAT(display_order(result, std::nullopt, true), ElementsAreArray({ 0u, 1u, 2u }));
}

} // namespace
} // namespace db_client
