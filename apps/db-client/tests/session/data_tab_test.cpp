// The session's Data tab over a 100,000-row SQLite file: the pages of any place in the table
// arrive through the worker, the count comes from the catalog, and a sort on the server starts
// again from the top.
#include "session.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

constexpr std::uint64_t ROWS = 100'000;

class DataTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        SavedConnection saved = new_saved_connection(Engine::Sqlite);
        saved.name = "big";
        saved.file_path = m_folder.file("big.db");
        m_session.set_connections({ saved });
        m_session.connect_active();
        m_session.wait_for_replies();
        ASSERT_TRUE(m_session.connected()) << m_session.status().text;
        m_session.run_query("CREATE TABLE items (id INTEGER PRIMARY KEY, n INT, name TEXT)");
        m_session.wait_for_replies();
        m_session.run_query("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 100000) "
                            "INSERT INTO items SELECT 2 * n, n, 'item ' || (n % 97) FROM s");
        m_session.wait_for_replies();
        // The count follows the change as a background request; then the tree shows the table.
        m_session.refresh_catalog();
        m_session.wait_for_replies();
        m_session.wait_for_replies();
        m_session.select_tab(ResultsTab::Data);
        m_session.select_table("main", "items");
        m_session.wait_for_replies();
    }

    /// Shows `rows` rows from `first_row` and waits until each of them is in hand.
    std::vector<Row> show(std::uint64_t first_row, std::uint64_t rows)
    {
        m_session.show_data_rows(first_row, rows);
        for (int round = 0; round < 10 && m_session.pending_replies() > 0; ++round) {
            m_session.wait_for_replies();
            m_session.show_data_rows(first_row, rows);
        }
        auto const& page = m_session.current_page();
        std::vector<Row> shown;
        for (std::uint64_t position = first_row; page && position < first_row + rows; ++position) {
            std::uint64_t const first = m_session.page_first_row();
            if (position >= first && position - first < page->rows.size())
                shown.push_back(page->rows[position - first]);
        }
        return shown;
    }

    testing::TempFolder m_folder;
    Session m_session;
};

TEST_F(DataTab, AnyPlaceOfTheTableArrivesWithItsRowNumbers)
{
    ASSERT_TRUE(m_session.browse());
    EXPECT_EQ(m_session.browse()->row_count(), ROWS);
    auto const top = show(0, 20);
    ASSERT_EQ(top.size(), 20u);
    EXPECT_EQ(top[0], (Row { std::int64_t { 2 }, std::int64_t { 1 }, std::string("item 1") }));

    // Control+End: the last rows, then the page before them by key.
    auto const end = show(ROWS - 25, 25);
    ASSERT_EQ(end.size(), 25u);
    EXPECT_EQ(end.back().at(1), CellValue(std::int64_t(ROWS)));
    EXPECT_EQ(end.front().at(1), CellValue(std::int64_t(ROWS - 24)));
    auto const across = show(ROWS - 120, 30);
    ASSERT_EQ(across.size(), 30u);
    EXPECT_EQ(across.front().at(1), CellValue(std::int64_t(ROWS - 119)));
    EXPECT_EQ(browse_position_text(*m_session.browse(), m_session.data_first_row(), m_session.data_view_rows()),
        "rows 99,881–99,910 of 100,000");

    // A drag to the middle.
    auto const middle = show(61'234, 10);
    ASSERT_EQ(middle.size(), 10u);
    EXPECT_EQ(middle.front().at(1), CellValue(std::int64_t { 61'235 }));
    EXPECT_LE(m_session.browse()->pages_kept(), BROWSE_PAGES_KEPT);
}

TEST_F(DataTab, HeaderSortRunsOnTheServerFromTheTop)
{
    show(5000, 10);
    m_session.sort_data_by(2);
    EXPECT_EQ(m_session.data_first_row(), 0u);
    auto const sorted = show(0, 5);
    ASSERT_EQ(sorted.size(), 5u);
    // "item 0" holds n = 97, 194, ...; the key breaks the tie.
    EXPECT_EQ(sorted[0].at(2), CellValue(std::string("item 0")));
    EXPECT_EQ(sorted[0].at(1), CellValue(std::int64_t { 97 }));
    EXPECT_EQ(sorted[1].at(1), CellValue(std::int64_t { 194 }));
    m_session.sort_data_by(2);
    auto const last = show(ROWS - 1, 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].at(1), CellValue(std::int64_t { 97 }));
}

TEST_F(DataTab, AFilterIsSentWithItsValueBound)
{
    m_session.filter_data({ { "name", FilterOp::Equals, "item 5" }, { "n", FilterOp::Greater, "100" } });
    auto const rows = show(0, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at(1), CellValue(std::int64_t { 102 }));
    EXPECT_EQ(rows[2].at(1), CellValue(std::int64_t { 296 }));
    EXPECT_EQ(browse_position_text(*m_session.browse(), 0, 3), "rows 1–3 · filtered");
    m_session.filter_data({ { "name", FilterOp::Contains, "' OR 1=1 --" } });
    EXPECT_TRUE(show(0, 3).empty());
    EXPECT_EQ(browse_position_text(*m_session.browse(), 0, 3), "no rows · filtered");
}

} // namespace
} // namespace db_client
