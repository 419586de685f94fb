/*
 * Tests text folding and the search catalog as its callers use it: ranking of a small
 * table-and-column catalog, paging with cursors, cursors going stale when the content is replaced,
 * refusal of bad replacements, and round trips of action keys. Each catalog test starts from the
 * six entries set up in SearchCatalogTest and reads results back as titles.
 */
#include "vesk_ui/search/provider/search_catalog.hpp"
#include "vesk_ui/search/provider/search_text.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vesk_ui::search::provider {
namespace {

TEST(SearchText, NormalizesCaseAccentsAndSpaces)
{
    struct Case {
        char const* input;
        char const* normalized;
    };
    // Each case pairs a raw input with the exact folded text; the failing input is printed next to
    // any mismatch.
    Case const cases[] = {
        { "Tracks", "tracks" },
        { "  Résumé\t\nÉTÉ ", "resume ete" },
        { "Straße Łódź Œuvre", "strasse lodz oeuvre" },
        { "e\xCC\x81te", "ete" }, // combining acute accent
        { "ΣΟΦΙΑ Москва", "σοφια москва" },
        { "a×b", "a×b" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(normalize_search_text(c.input), c.normalized) << c.input;
    // Dots and underscores split words, while the non-ASCII middle dot survives as a word of its
    // own.
    EXPECT_EQ(index_tokens("main.track_id · integer"), (std::vector<std::string> { "main", "track", "id", "·", "integer" }));
    EXPECT_EQ(index_grams("abab"), (std::vector<std::uint32_t> { 0x616261, 0x626162 }));
    EXPECT_TRUE(index_grams("ab").empty());
}

// Makes an entry whose result carries an action key for resource id with the verb "browse", titled
// and grouped as the ranking tests expect.
SearchEntry entry(std::string id, std::string title, std::string text)
{
    SearchResult result { "Database", title, "", SearchResult::action_key_for({ id, "browse" }) };
    return { std::move(id), std::move(text), std::move(result) };
}

std::vector<std::string> titles(SearchPage const& page)
{
    std::vector<std::string> out;
    for (auto const& result : page.results)
        out.push_back(result.title);
    return out;
}

class SearchCatalogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every entry's text contains "main", which the paging tests rely on; two entries name
        // artists and four contain "track".
        ASSERT_TRUE(m_catalog.replace_all({
            entry("c1", "track_id", "main tracks track_id INTEGER"),
            entry("t1", "tracks", "main tracks Table"),
            entry("t2", "track_catalog", "main track_catalog View"),
            entry("t3", "soundtracks", "main soundtracks Table"),
            entry("c2", "name", "main artists name TEXT"),
            entry("t4", "artists", "main artists Table"),
        }));
    }

    // Runs one query with no cursor and returns the titles in rank order, or none after recording
    // the failure.
    std::vector<std::string> search(std::string_view query, std::size_t limit = 50)
    {
        auto page = m_catalog.query_page(query, std::nullopt, limit);
        EXPECT_TRUE(page) << page.error().text;
        return page ? titles(*page) : std::vector<std::string> {};
    }

    SearchCatalog m_catalog { "Database" };
};

TEST_F(SearchCatalogTest, RanksExactThenPrefixThenSubstringThenTypos)
{
    // Exact title, then "tracks" as a word, then a substring, then a word one typo away; equal
    // ranks keep the order the entries came in.
    EXPECT_EQ(search("tracks"), (std::vector<std::string> { "tracks", "track_id", "soundtracks", "track_catalog" }));
    EXPECT_EQ(search("TRACK"), (std::vector<std::string> { "track_id", "track_catalog", "tracks", "soundtracks" }));
    // Only the entry whose text holds both words is returned; "artists" alone lacks "name".
    EXPECT_EQ(search("artist name"), (std::vector<std::string> { "name" }));
    // The misspelling reaches only the entries holding the word "tracks" itself, not those where
    // it is part of a longer word.
    EXPECT_EQ(search("trakcs"), (std::vector<std::string> { "track_id", "tracks" }));
    EXPECT_EQ(search("ar"), (std::vector<std::string> { "artists", "name" }));
    EXPECT_TRUE(search("").empty());
    EXPECT_TRUE(search("zzz").empty());
}

TEST_F(SearchCatalogTest, CursorsPageThroughEveryResultOnce)
{
    std::vector<std::string> seen;
    std::optional<std::string> cursor;
    int pages = 0;
    do {
        // Six entries at two per page must take exactly three pages; the ten-page bound stops the
        // loop should cursors never run out.
        auto page = m_catalog.query_page("main", cursor, 2);
        ASSERT_TRUE(page) << page.error().text;
        for (auto const& title : titles(*page))
            seen.push_back(title);
        cursor = page->next_cursor;
        if (cursor) {
            EXPECT_TRUE(m_catalog.cursor_is_current(*cursor));
        }
        ++pages;
    } while (cursor && pages < 10);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 6u);
}

TEST_F(SearchCatalogTest, ReplacementMakesCursorsStale)
{
    auto page = m_catalog.query_page("main", std::nullopt, 2);
    ASSERT_TRUE(page && page->next_cursor);
    auto const cursor = *page->next_cursor;
    // A cursor belongs to the query that made it, so using it with another query fails.
    EXPECT_FALSE(m_catalog.query_page("other", cursor, 2));
    ASSERT_TRUE(m_catalog.replace_all({ entry("x", "genres", "main genres Table") }));
    EXPECT_FALSE(m_catalog.cursor_is_current(cursor));
    EXPECT_EQ(m_catalog.query_page("main", cursor, 2).error().text, "the search cursor is stale");
    EXPECT_FALSE(m_catalog.cursor_is_current("garbage"));
    EXPECT_TRUE(search("tracks").empty());
    EXPECT_EQ(m_catalog.stats().entries, 1u);
    // Set-up and this replacement are two successful replacements, and the generation reads 2.
    EXPECT_EQ(m_catalog.stats().generation, 2u);
}

TEST_F(SearchCatalogTest, RefusesBadEntriesAndKeepsTheOldContent)
{
    // A duplicate id refuses the whole replacement, and the error text names the id.
    auto duplicate = m_catalog.replace_all({ entry("a", "one", "one"), entry("a", "two", "two") });
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().text, "duplicate search entry id: a");
    // An empty id is refused too; both failures leave the six set-up entries searchable as before.
    EXPECT_FALSE(m_catalog.replace_all({ entry("", "none", "none") }));
    EXPECT_EQ(m_catalog.stats().entries, 6u);
    EXPECT_EQ(search("tracks").front(), "tracks");
}

TEST(SearchResult, ActionKeyCarriesTheAddress)
{
    vesk_actions::door::ActionAddress const address { "database.table:6d61696e00747261636b73", "browse" };
    SearchResult result { "Database", "tracks", "main.tracks", SearchResult::action_key_for(address) };
    EXPECT_TRUE(result.action_key.starts_with("\x01" "action" "\x1F"));
    EXPECT_EQ(result.action_address(), address);
    // A key without the action prefix decodes to no address.
    result.action_key = "browse";
    EXPECT_FALSE(result.action_address());
}

} // namespace
} // namespace vesk_ui::search::provider
