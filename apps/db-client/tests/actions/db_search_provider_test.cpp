/*
 * Checks the database search provider over the fixture's catalog. It covers what the provider
 * answers before the first refresh, and how a hit carries an action address that resolves to a
 * resource whose verbs encode a payload. It also checks the title and subtitle each kind of entry
 * shows, the cap on result counts, paging by cursor and the staleness of cursors after the catalog
 * changes. Last, it checks that objects of a connection that is no longer active are forgotten.
 * Each test changes the session through the fixture and calls refresh before it searches, because
 * the provider answers nothing until that first build.
 */
#include "catalog_fixture.hpp"
#include "db_search_provider.hpp"
#include "resource_id.hpp"

#include <set>

namespace db_client::testing {
namespace {

using vesk_ui::search::provider::SearchResult;

class SearchProviderTest : public CatalogTest {
protected:
    // The provider is built over the fixture's catalog and sees only what the fixture's refresh
    // has published into it.
    DbSearchProvider m_provider { m_catalog };
};

std::optional<SearchResult> first_titled(std::vector<SearchResult> const& results, std::string_view title)
{
    for (auto const& result : results)
        if (result.title == title)
            return result;
    return std::nullopt;
}

// Before any refresh every query comes back empty without failing: stats is empty, search finds
// nothing, no cursor is current, query_page succeeds with no results and resolve finds nothing.
TEST_F(SearchProviderTest, AnswersNothingBeforeTheFirstBuild)
{
    EXPECT_EQ(m_provider.name(), "Database");
    EXPECT_FALSE(m_provider.stats());
    EXPECT_TRUE(m_provider.search("albums").empty());
    EXPECT_FALSE(m_provider.cursor_is_current("1:0:0"));
    auto page = m_provider.query_page("albums", std::nullopt, 10);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->results.empty());
    EXPECT_FALSE(m_provider.resolve({ "database", "query" }));
}

TEST_F(SearchProviderTest, AColumnFoundByNameRunsItsTablesBrowse)
{
    refresh();
    auto const hit = first_titled(m_provider.search("release_date"), "release_date");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->category, "Database");
    // The subtitle begins with the column's schema and table, "main.albums " being its first 12
    // characters.
    EXPECT_EQ(hit->subtitle.substr(0, 12), "main.albums ");
    auto const address = hit->action_address();
    ASSERT_TRUE(address);
    EXPECT_EQ(address->verb_id, "browse");
    auto const resource = m_provider.resolve(*address);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->kind, "database.column");
    std::string const c = m_session->active_connection()->id.to_text();
    // With no arguments, the first verb's encoder yields the same BrowseTable JSON that the
    // palette test decodes into an operation.
    EXPECT_EQ(resource->verbs.at(0).encoder({})->payload,
        R"({"BrowseTable":{"connection_id":")" + c + R"(","schema":"main","table":"albums"}})");

    // An address whose verb the resource lacks resolves to nothing: the sample's connections
    // cannot be removed.
    EXPECT_FALSE(m_provider.resolve({ "connection:" + c, "remove" }));
    // The same connection resolves when the address names a verb it has.
    EXPECT_TRUE(m_provider.resolve({ "connection:" + c, "connect" }));
}

TEST_F(SearchProviderTest, EntriesSayWhatTheyAre)
{
    save_query("Top albums", "SELECT 1");
    refresh();
    // The history entry's title is "Query", its generation and its SQL joined by " · ". A search
    // for "query" plus that generation finds it. For example, generation 4 with "SELECT 1" gives
    // "Query 4 · SELECT 1".
    auto const& entry = m_session->history().at(0);
    std::string const title = "Query " + std::to_string(entry.generation) + " · " + entry.sql;
    auto const history = first_titled(m_provider.search("query " + std::to_string(entry.generation)), title);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->subtitle, "Local only — never shared with collaborators");
    EXPECT_EQ(history->action_address()->verb_id, "run");

    auto const saved = first_titled(m_provider.search("top albums"), "Top albums");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->subtitle, "Collaborative saved query");

    // The current result's subtitle is result_summary of that result, and its verb is show.
    auto const result = first_titled(m_provider.search("query result"), "Current query result");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->subtitle, result_summary(*m_session->current_result()));
    EXPECT_EQ(result->action_address()->verb_id, "show");

    auto const connection = first_titled(m_provider.search("sample"), m_session->connections().at(0).name);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->subtitle, connection_target_label(m_session->connections().at(0)));
    EXPECT_EQ(connection->action_address()->verb_id, "connect");
}

// All 300 tables match "item". Asking for 300 and asking with the default both return 256, while a
// smaller limit such as 3 is honoured. Pages of at most 7 must then yield every table exactly
// once, so the 300 results need at least 43 pages. The loop stops at 100 pages so that a cursor
// that never ends cannot hang the test.
TEST_F(SearchProviderTest, LimitsAreCappedAndPagesCoverEveryResultOnce)
{
    SchemaInfo schema { "main", {} };
    for (int index = 0; index < 300; ++index)
        schema.tables.emplace_back().name = "item_" + std::to_string(index);
    m_session->set_catalog({ schema });
    refresh();
    EXPECT_EQ(m_provider.search("item", 300).size(), 256u);
    EXPECT_EQ(m_provider.search("item").size(), 256u);
    EXPECT_EQ(m_provider.search("item", 3).size(), 3u);

    std::set<std::string> seen;
    std::optional<std::string> cursor;
    std::size_t pages = 0;
    do {
        auto page = m_provider.query_page("item", cursor, 7);
        ASSERT_TRUE(page) << page.error().text;
        for (auto const& result : page->results)
            EXPECT_TRUE(seen.insert(result.action_key).second) << result.title << " came twice";
        cursor = page->next_cursor;
        if (cursor) {
            EXPECT_TRUE(m_provider.cursor_is_current(*cursor));
        }
        ++pages;
    } while (cursor && pages < 100);
    EXPECT_EQ(seen.size(), 300u);

    // This cursor is taken before the change. After a query is saved and the catalog refreshed, it
    // is no longer current, and query_page with it fails instead of returning a page.
    auto const stale = m_provider.query_page("item", std::nullopt, 7)->next_cursor;
    ASSERT_TRUE(stale);
    save_query("Top albums", "SELECT 1");
    refresh();
    EXPECT_FALSE(m_provider.cursor_is_current(*stale));
    EXPECT_FALSE(m_provider.query_page("item", *stale, 7));
}

TEST_F(SearchProviderTest, SwitchingConnectionForgetsTheOldObjects)
{
    refresh();
    // This relation id is built from the old connection's id before the switch, so it can be
    // checked once that connection is no longer active.
    std::string const old_table
        = resource_id("relation", { m_session->active_connection()->id.to_text(), "main", "albums" });
    ASSERT_TRUE(first_titled(m_provider.search("albums"), "albums"));

    auto connections = m_session->connections();
    connections.push_back(scratch_connection("Scratch"));
    m_session->set_connections(connections);
    m_session->set_active_index(connections.size() - 1);
    m_session->connect_active();
    // The connect is asynchronous; waiting for replies makes sure that the refresh below sees the
    // scratch connection as active.
    m_session->wait_for_replies();
    ASSERT_TRUE(m_session->connected());
    refresh();

    // After the switch, neither the sample's table nor its column can be found, the old relation
    // no longer resolves, and the new connection is found by its name.
    EXPECT_FALSE(first_titled(m_provider.search("albums"), "albums"));
    EXPECT_FALSE(first_titled(m_provider.search("title"), "title"));
    EXPECT_FALSE(m_provider.resolve({ old_table, "browse" }));
    EXPECT_TRUE(first_titled(m_provider.search("scratch"), "Scratch"));
}

} // namespace
} // namespace db_client::testing
