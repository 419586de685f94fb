// Pages of a 100,000-row table read through the live connection (compiled once per engine):
// positions map to the right rows whether a page is found by offset, from the end or by key,
// with and without a key and under a server-side sort; key values go as bound parameters.
#include "live_connection.hpp"
#include "test_servers.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace db_client {
namespace {

using namespace page_anchor;

// The engine is fixed at compile time, so `if constexpr` below drops the server path from SQLite
// builds.
constexpr Engine ENGINE = Engine::TABLE_PAGES_ENGINE;
constexpr std::int64_t ROWS = 100'000;
constexpr std::uint64_t PAGE = 100;
/// Has a quote and a backquote, so that it must be quoted by each engine's rules.
constexpr char const* SCORE = "sc\"o`re";

char quote_char()
{
    // MySQL quotes names with backquotes and the other engines with double quotes; SCORE holds
    // both, so either rule is exercised.
    return ENGINE == Engine::Mysql ? '`' : '"';
}

std::string quoted_name(std::string_view name)
{
    return quote_identifier(name, quote_char());
}

/// Row n (1-based) of the keyed table has id 3n, so that positions and keys differ.
std::int64_t score_of(std::int64_t n)
{
    // Scores fall in 0 to 999, so 100,000 rows share many scores and the key must break ties. n =
    // 1 gives 919, and n = 2 gives 15838 % 1000 = 838.
    return (n * 7919) % 1000;
}

class TablePages : public testing::Test {
protected:
    // SQLite uses a fresh in-memory database, while the other engines need the servers named by
    // the environment. The random 8-character suffix keeps table names apart from other runs on
    // the same server.
    static void SetUpTestSuite()
    {
        SavedConnection saved;
        if constexpr (ENGINE == Engine::Sqlite) {
            saved.engine = Engine::Sqlite;
            saved.file_path = ":memory:";
        } else {
            auto server = testing_support::test_server_connection(ENGINE);
            ASSERT_TRUE(server) << server.error();
            saved = *server;
        }
        // MySQL has no public schema, so the saved database name stands in as the schema.
        s_schema = ENGINE == Engine::Sqlite ? "main" : ENGINE == Engine::Postgres ? "public" : saved.database;
        auto opened = connect(saved);
        ASSERT_TRUE(opened) << opened.error();
        s_live = std::make_unique<LiveConnection>(std::move(*opened));
        s_suffix = Uuid::random_v4().to_text().substr(0, 8);
        std::string const keyed = quoted_name(keyed_table()), plain = quoted_name(plain_table()), digits = quoted_name("digits_" + s_suffix);
        // The table of digits 0 to 9, joined five times, gives 100,000 combinations. n maps each
        // one to 1 to 100,000; all nines give 99,999 + 1 = 100,000.
        run("CREATE TABLE " + digits + " (d INT)");
        run("INSERT INTO " + digits + " VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)");
        std::string const n = "(a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d + 1)";
        std::string const from = " FROM " + digits + " a, " + digits + " b, " + digits + " c, " + digits + " e, " + digits + " f";
        run("CREATE TABLE " + keyed + " (id INT PRIMARY KEY, n INT, " + quoted_name(SCORE) + " INT)");
        // Each keyed row stores id 3n, n and the same score as score_of.
        run("INSERT INTO " + keyed + " SELECT 3 * " + n + ", " + n + ", (" + n + " * 7919) % 1000" + from);
        run("CREATE TABLE " + plain + " (n INT)");
        // Rows are inserted in n order; the offset tests expect position p to hold n = p + 1.
        run("INSERT INTO " + plain + " SELECT n FROM (SELECT " + n + " AS n" + from + ") s ORDER BY n");
        run("CREATE TABLE " + quoted_name(text_table()) + " (code VARCHAR(20) PRIMARY KEY, n INT)");
        // Codes hold a quote (doubled here inside the literal), a percent sign, a double quote, an
        // underscore and '!', the escape used by Contains filters. The last row has a NULL n.
        run("INSERT INTO " + quoted_name(text_table()) + " VALUES ('a''1', 1), ('b%2', 2), ('c\"3', 3), ('d_4', 4), ('e!5', NULL)");
        // The digits table is needed only to generate rows.
        run("DROP TABLE " + digits);
    }

    static void TearDownTestSuite()
    {
        // If setup failed before connecting, there is nothing to drop.
        if (!s_live)
            return;
        for (auto const& table : { keyed_table(), plain_table(), text_table() })
            (void)execute(*s_live, "DROP TABLE IF EXISTS " + quoted_name(table));
        s_live.reset();
    }

    static void run(std::string const& sql)
    {
        auto outcome = execute(*s_live, sql);
        // A failing statement is recorded together with its SQL text.
        ASSERT_TRUE(outcome) << sql << ": " << outcome.error();
    }

    static std::string keyed_table() { return "paged_keyed_" + s_suffix; }
    static std::string plain_table() { return "paged_plain_" + s_suffix; }
    static std::string text_table() { return "paged_text_" + s_suffix; }

    static TableOrder by_id() { return TableOrder { { "id" } }; }

    TablePage page(std::string const& table, TableOrder order, PageAnchor anchor, std::uint64_t limit = PAGE,
        std::vector<ColumnFilter> filters = {})
    {
        auto fetched = fetch_page(
            *s_live, PageRequest { { s_schema, table }, std::move(order), std::move(anchor), limit, std::move(filters) });
        // A failed fetch is recorded and an empty page returned, so comparisons fail rather than
        // crash.
        EXPECT_TRUE(fetched) << fetched.error();
        return fetched ? std::move(*fetched) : TablePage {};
    }

    /// The `n` column of every row of a page, NULL as -1.
    static std::vector<std::int64_t> ns(TablePage const& page, std::size_t column)
    {
        std::vector<std::int64_t> values;
        for (auto const& row : page.result.rows) {
            auto const* number = std::get_if<std::int64_t>(&row.at(column));
            // Non-integer cells, NULL among them, become -1.
            values.push_back(number ? *number : -1);
        }
        return values;
    }

    // Gives first to first + count - 1, so span(61'201, 100) is 61,201 to 61,300.
    static std::vector<std::int64_t> span(std::int64_t first, std::int64_t count)
    {
        std::vector<std::int64_t> values;
        for (std::int64_t n = first; n < first + count; ++n)
            values.push_back(n);
        return values;
    }

    static inline std::unique_ptr<LiveConnection> s_live;
    static inline std::string s_schema;
    static inline std::string s_suffix;
};

TEST_F(TablePages, KeyedTablePositionsMapToTheirRows)
{
    // Position p (0-based) holds row n = p + 1: its id is 3n.
    auto first = page(keyed_table(), by_id(), FromStart {});
    // The key copy is split off, leaving only the table's own columns; the last key is 3 × 100 =
    // 300.
    EXPECT_EQ(first.result.columns, (std::vector<std::string> { "id", "n", SCORE }));
    EXPECT_EQ(ns(first, 1), span(1, PAGE));
    EXPECT_EQ(first.last_key, std::vector<CellValue> { std::int64_t { 300 } });

    // Offset 61,200 starts at row 61,201. Paging after its last key or before its first key gives
    // the neighbouring 100 rows.
    auto deep = page(keyed_table(), by_id(), FromStart { 61'200 });
    EXPECT_EQ(ns(deep, 1), span(61'201, PAGE));
    auto next = page(keyed_table(), by_id(), After { deep.last_key });
    EXPECT_EQ(ns(next, 1), span(61'301, PAGE));
    auto previous = page(keyed_table(), by_id(), Before { deep.first_key });
    EXPECT_EQ(ns(previous, 1), span(61'101, PAGE));

    auto last = page(keyed_table(), by_id(), FromEnd {});
    // The last page, rows 99,901 to 100,000, comes back in ascending order.
    EXPECT_EQ(ns(last, 1), span(ROWS - 99, PAGE));
    EXPECT_EQ(last.last_key, std::vector<CellValue> { std::int64_t { 3 * ROWS } });
    EXPECT_TRUE(page(keyed_table(), by_id(), After { last.last_key }).result.rows.empty());
    // The page that ends 250 rows before the end.
    auto near_end = page(keyed_table(), by_id(), FromEnd { 250 }, 40);
    // The page ends at row 100,000 − 250 = 99,750, so its 40 rows start at 99,711, which is ROWS −
    // 289.
    EXPECT_EQ(ns(near_end, 1), span(ROWS - 289, 40));
}

TEST_F(TablePages, TableWithoutKeyGoesByOffset)
{
    // SQLite reads keyless tables by rowid; other engines get an empty order and go by offset
    // alone.
    TableOrder const order = ENGINE == Engine::Sqlite ? TableOrder { { "rowid" }, true } : TableOrder {};
    EXPECT_EQ(ns(page(plain_table(), order, FromStart { 45'600 }), 0), span(45'601, PAGE));
    auto last = page(plain_table(), order, FromStart { ROWS - PAGE });
    EXPECT_EQ(ns(last, 0), span(ROWS - 99, PAGE));
    if (ENGINE == Engine::Sqlite) {
        // Only the rowid order allows reading from the end or after a key, since an empty order
        // refuses both.
        EXPECT_EQ(ns(page(plain_table(), order, FromEnd {}), 0), span(ROWS - 99, PAGE));
        // last.first_key is the rowid of row 99,901, so the three rows after it are 99,902 to
        // 99,904.
        EXPECT_EQ(ns(page(plain_table(), order, After { last.first_key }, 3), 0), span(ROWS - 98, 3));
    }
}

TEST_F(TablePages, ServerSideSortWithTheKeyBreakingTies)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> expected;
    for (std::int64_t n = 1; n <= ROWS; ++n)
        expected.emplace_back(score_of(n), n);
    // Pairs sorted descending give score descending and then n descending, the order the server
    // must return for the descending sort with id breaking ties.
    std::ranges::sort(expected, std::greater {});
    auto column = [&](TablePage const& page, std::size_t index) {
        std::vector<std::int64_t> values;
        for (auto const& row : page.result.rows)
            values.push_back(std::get<std::int64_t>(row.at(index)));
        return values;
    };
    auto expect_rows = [&](TablePage const& page, std::size_t position) {
        // ASSERT_EQ leaves only this lambda, so the next call still runs.
        ASSERT_EQ(page.result.rows.size(), PAGE);
        std::vector<std::int64_t> scores, rows;
        for (std::size_t index = position; index < position + PAGE; ++index) {
            scores.push_back(expected[index].first);
            rows.push_back(expected[index].second);
        }
        // Column 2 is the score and column 1 is n.
        EXPECT_EQ(column(page, 2), scores) << "from position " << position;
        EXPECT_EQ(column(page, 1), rows) << "from position " << position;
    };
    TableOrder const descending { { "id" }, false, SCORE, false };
    expect_rows(page(keyed_table(), descending, FromStart {}), 0);
    expect_rows(page(keyed_table(), descending, FromStart { 50'000 }), 50'000);
    // The page read from the end covers the last 100 positions, put back in forward order.
    expect_rows(page(keyed_table(), descending, FromEnd {}), ROWS - PAGE);
}

TEST_F(TablePages, KeyValuesAreBoundNotWrittenIntoTheText)
{
    TableOrder const by_code { { "code" } };
    // After "b%2" come c"3, d_4 and e!5, whose n values are 3, 4 and NULL (-1).
    auto after = page(text_table(), by_code, After { { std::string("b%2") } });
    EXPECT_EQ(ns(after, 1), (std::vector<std::int64_t> { 3, 4, -1 }));
    auto before = page(text_table(), by_code, Before { { std::string("c\"3") } });
    EXPECT_EQ(ns(before, 1), (std::vector<std::int64_t> { 1, 2 }));
    // Before "c\"3" come a'1 and b%2, and the first key comes back with its quote intact.
    EXPECT_EQ(before.first_key, std::vector<CellValue> { std::string("a'1") });
    auto quote = page(text_table(), by_code, After { { std::string("a'1") } }, 1);
    EXPECT_EQ(ns(quote, 1), (std::vector<std::int64_t> { 2 }));
}

TEST_F(TablePages, FiltersMatchQuotesAndPercentSignsAsTyped)
{
    struct Case {
        char const* name;
        ColumnFilter filter;
        std::vector<std::int64_t> ns;
    };
    // % and _ match only the rows that contain them, not as wildcards. "!" matches e!5, whose NULL
    // n shows as -1. A number column is matched through its text. Text that would end a quoted
    // literal matches no row.
    Case const cases[] = {
        { "contains a percent sign", { "code", FilterOp::Contains, "%" }, { 2 } },
        { "contains an underscore", { "code", FilterOp::Contains, "_" }, { 4 } },
        { "contains a quote", { "code", FilterOp::Contains, "'" }, { 1 } },
        { "contains a double quote", { "code", FilterOp::Contains, "\"" }, { 3 } },
        { "contains the escape character", { "code", FilterOp::Contains, "!" }, { -1 } },
        { "contains in a number's text", { "n", FilterOp::Contains, "3" }, { 3 } },
        { "equals a text with a quote", { "code", FilterOp::Equals, "a'1" }, { 1 } },
        { "equals a text with a percent sign", { "code", FilterOp::Equals, "b%2" }, { 2 } },
        { "equals text that would end the literal", { "code", FilterOp::Equals, "x' OR '1'='1" }, {} },
        { "equals a number", { "n", FilterOp::Equals, "4" }, { 4 } },
        { "greater", { "n", FilterOp::Greater, "2" }, { 3, 4 } },
        { "less", { "n", FilterOp::Less, "2" }, { 1 } },
        { "is null", { "n", FilterOp::IsNull, "" }, { -1 } },
        { "is not null", { "n", FilterOp::IsNotNull, "" }, { 1, 2, 3, 4 } },
    };
    TableOrder const by_code { { "code" } };
    for (auto const& c : cases)
        EXPECT_EQ(ns(page(text_table(), by_code, FromStart {}, PAGE, { c.filter }), 1), c.ns) << c.name;
    // Filters and the key together: the page after a key among the rows that pass.
    std::vector<ColumnFilter> const not_null { { "n", FilterOp::IsNotNull, "" } };
    // With a filter, the key condition applies among the rows that pass: after b%2, only 3 and 4
    // remain.
    EXPECT_EQ(ns(page(text_table(), by_code, After { { std::string("b%2") } }, PAGE, not_null), 1),
        (std::vector<std::int64_t> { 3, 4 }));
    // Read from the end with the filter, the last passing row is d_4, whose n is 4.
    EXPECT_EQ(ns(page(text_table(), by_code, FromEnd {}, 1, not_null), 1), (std::vector<std::int64_t> { 4 }));
}

} // namespace
} // namespace db_client
