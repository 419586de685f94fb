// The Data tab's memory of a table, fed with pages as the worker would answer: which pages it
// asks for and how, the count it corrects, the pages it keeps and the line above the grid.
#include "table_browse.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

using namespace page_anchor;

constexpr std::uint64_t MILLIONS = 2'000'000;

/// The page a keyed table of `total` rows holds where `request` points; row p has key p.
PageOutcome answer(PageRequest const& request, std::uint64_t total)
{
    std::uint64_t first = 0;
    std::uint64_t count = request.limit;
    if (auto const* start = std::get_if<FromStart>(&request.anchor)) {
        first = start->offset;
    } else if (auto const* end = std::get_if<FromEnd>(&request.anchor)) {
        first = total - std::min(total, end->offset + request.limit);
        count = std::min(request.limit, total - end->offset);
    } else if (auto const* after = std::get_if<After>(&request.anchor)) {
        first = std::uint64_t(std::get<std::int64_t>(after->key.at(0))) + 1;
    } else {
        auto const before = std::uint64_t(std::get<std::int64_t>(std::get<Before>(request.anchor).key.at(0)));
        first = before > request.limit ? before - request.limit : 0;
        count = before - first;
    }
    TablePage page;
    page.result.columns = { "id" };
    for (std::uint64_t position = first; position < first + count && position < total; ++position)
        page.result.rows.push_back({ std::int64_t(position) });
    if (!page.result.rows.empty()) {
        page.first_key = page.result.rows.front();
        page.last_key = page.result.rows.back();
    }
    return page;
}

class TableBrowseTest : public testing::Test {
protected:
    /// Answers every page the browse wants for the view, until it wants none.
    std::vector<WantedPage> settle(TableBrowse& browse, std::uint64_t first_row, std::uint64_t rows, std::uint64_t total)
    {
        std::vector<WantedPage> asked;
        for (auto wanted = browse.want(first_row, rows); !wanted.empty(); wanted = browse.want(first_row, rows)) {
            for (auto& page : wanted) {
                browse.sent(++m_request, page);
                EXPECT_TRUE(browse.apply(m_request, answer(page.request, total)));
                asked.push_back(page);
            }
        }
        return asked;
    }

    std::uint64_t m_request = 0;
};

TEST_F(TableBrowseTest, JumpToTheEndReadsBackwardsThenByKey)
{
    TableBrowse browse({ "main", "big" }, TableOrder { { "id" } }, MILLIONS, false);
    auto const asked = settle(browse, MILLIONS - 30, 30, MILLIONS);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].request.anchor, PageAnchor(FromEnd { 0 }));
    EXPECT_EQ(asked[0].page, MILLIONS / BROWSE_PAGE_ROWS - 1);
    // The page before it goes by the key of the page in hand, as fast as the first.
    EXPECT_EQ(asked[1].request.anchor, PageAnchor(Before { { std::int64_t(MILLIONS - 100) } }));

    auto const window = browse.window(MILLIONS - 30, 30);
    ASSERT_FALSE(window.rows.empty());
    EXPECT_EQ(window.rows.at(MILLIONS - 30 - window.first), Row { std::int64_t(MILLIONS - 30) });
    EXPECT_EQ(browse_position_text(browse, MILLIONS - 30, 30), "rows 1,999,971–2,000,000 of 2,000,000");
    EXPECT_EQ(browse_position_text(browse, 1200, 100), "rows 1,201–1,300 of 2,000,000");

    // Scrolling up one page at a time stays on keys; the memory stays bounded.
    for (std::uint64_t first = MILLIONS - 300; first > MILLIONS - 4000; first -= 100) {
        for (auto const& page : settle(browse, first, 30, MILLIONS))
            EXPECT_TRUE(std::holds_alternative<Before>(page.request.anchor)) << page.page;
    }
    EXPECT_LE(browse.pages_kept(), BROWSE_PAGES_KEPT);
}

TEST_F(TableBrowseTest, PlaceAndAnchorOfEachJump)
{
    struct Case {
        char const* name;
        TableOrder order;
        std::uint64_t first_row;
        PageAnchor anchor;
        std::uint64_t limit;
    };
    Case const cases[] = {
        { "top", { { "id" } }, 0, FromStart { 0 }, 100 },
        { "first half by offset", { { "id" } }, 420'050, FromStart { 420'000 }, 100 },
        { "second half from the end", { { "id" } }, 1'500'050, FromEnd { 499'900 }, 100 },
        { "sorted, from the end", { { "id" }, false, "name", true }, 1'999'990, FromEnd { 0 }, 100 },
        { "no key: offset only", {}, 1'999'990, FromStart { 1'999'900 }, 100 },
    };
    for (auto const& c : cases) {
        TableBrowse browse({ "main", "big" }, c.order, MILLIONS, false);
        auto const wanted = browse.want(c.first_row, 5);
        ASSERT_EQ(wanted.size(), 1u) << c.name;
        EXPECT_EQ(wanted[0].request.anchor, c.anchor) << c.name;
        EXPECT_EQ(wanted[0].request.limit, c.limit) << c.name;
    }
}

TEST_F(TableBrowseTest, TheEndCorrectsAnEstimate)
{
    // The statistics said 1000; the table has 950 rows.
    TableBrowse browse({ "public", "t" }, TableOrder {}, 1000, true);
    EXPECT_EQ(browse_position_text(browse, 0, 50), "rows 1–50 of about 1,000");
    settle(browse, 930, 50, 950);
    EXPECT_EQ(browse.row_count(), 950u);
    EXPECT_FALSE(browse.is_estimate());
    EXPECT_EQ(browse_position_text(browse, 930, 50), "rows 931–950 of 950");

    // No count at all: the first page tells whether there is more.
    TableBrowse unknown({ "v", "view" }, TableOrder {}, std::nullopt, false);
    settle(unknown, 0, 20, 15);
    EXPECT_EQ(browse_position_text(unknown, 0, 20), "rows 1–15 of 15");
    TableBrowse longer({ "v", "view" }, TableOrder {}, std::nullopt, false);
    settle(longer, 0, 20, 5000);
    EXPECT_EQ(browse_position_text(longer, 0, 20), "rows 1–20");
    EXPECT_GT(longer.row_count(), 100u);
}

TEST_F(TableBrowseTest, SortStartsAgainAndDropsOlderAnswers)
{
    TableBrowse browse({ "main", "t" }, TableOrder { { "id" } }, 500, false);
    auto const wanted = browse.want(0, 10);
    ASSERT_EQ(wanted.size(), 1u);
    browse.sent(1, wanted[0]);
    browse.toggle_sort("name");
    EXPECT_FALSE(browse.apply(1, answer(wanted[0].request, 500)));
    EXPECT_EQ(browse.order().sort_column, "name");
    EXPECT_TRUE(browse.order().ascending);
    browse.toggle_sort("name");
    EXPECT_FALSE(browse.order().ascending);
    // The key alone stays the key order, so pages still go by key.
    browse.toggle_sort("id");
    EXPECT_FALSE(browse.order().sort_column);
    EXPECT_TRUE(browse.order().ascending);
    browse.toggle_sort("id");
    EXPECT_FALSE(browse.order().ascending);

    // A failed page is not asked for again until the order changes.
    auto const again = browse.want(0, 10);
    ASSERT_EQ(again.size(), 1u);
    browse.sent(2, again[0]);
    EXPECT_TRUE(browse.apply(2, std::unexpected(std::string("no such table: t"))));
    EXPECT_EQ(browse.failure(), "no such table: t");
    EXPECT_TRUE(browse.want(0, 10).empty());
}

TEST_F(TableBrowseTest, AFilterCountsByItsEndAndSaysSo)
{
    TableBrowse browse({ "main", "t" }, TableOrder { { "id" } }, 5000, false);
    std::vector<ColumnFilter> const filters { { "name", FilterOp::Contains, "50%" } };
    browse.set_filters(filters);
    auto const wanted = browse.want(0, 20);
    ASSERT_EQ(wanted.size(), 1u);
    EXPECT_EQ(wanted[0].request.filters, filters);
    EXPECT_EQ(browse_position_text(browse, 0, 20), "rows 1–20 · filtered");
    browse.set_row_count(5000, false);
    EXPECT_FALSE(browse.count_known());
    settle(browse, 0, 20, 42);
    EXPECT_EQ(browse_position_text(browse, 0, 20), "rows 1–20 of 42 · filtered");
    browse.set_filters({});
    EXPECT_EQ(browse_position_text(browse, 0, 20), "rows 1–20 of 5,000");
}

TEST(GroupedNumber, ThousandsSeparated)
{
    EXPECT_EQ(grouped_number(0), "0");
    EXPECT_EQ(grouped_number(999), "999");
    EXPECT_EQ(grouped_number(1000), "1,000");
    EXPECT_EQ(grouped_number(2'000'000), "2,000,000");
    EXPECT_EQ(grouped_number(12'345'678'901), "12,345,678,901");
}

} // namespace
} // namespace db_client
