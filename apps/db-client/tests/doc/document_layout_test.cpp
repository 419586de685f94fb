/*
 * Tests how copies of one shared document converge when each may have created the connections
 * list, the saved-queries list or the editor text on its own. Three Document copies are set up,
 * committed and merged with each other. Each copy then settles by running apply_layout followed by
 * merge_layout_rivals. Afterwards every copy must have the same heads, list the expected ids once
 * and show each SQL piece once, and a second settle must write nothing.
 */
#include "document_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "apply_db_action.hpp"
#include "document_fixture.hpp"
#include "document_reads.hpp"
#include "editor_text.hpp"

namespace db_client {
namespace {

using testing::add_raw_entry;
using vesk_doc::Document;
using vesk_doc::ObjKind;
using vesk_doc::ROOT;

constexpr char const* ID_A = "0b5e3f4e-2c1a-4d6e-9f00-0123456789ab";
constexpr char const* ID_B = "7d1c9a20-5e3b-4f61-8a2d-abcdefabcdef";
constexpr char const* ID_C = "c3a1e6f0-1b2c-4d5e-8f90-112233445566";

using Copies = std::vector<Document>;

// Merges every copy into every other, in order. With three copies one pass is enough: copy 0 takes
// copies 1 and 2, copy 1 then takes copy 0, which already holds everything, and copy 2 takes both.
void exchange(Copies& copies)
{
    for (auto& to : copies)
        for (auto const& from : copies) {
            if (&to != &from) {
                ASSERT_TRUE(to.merge(from));
            }
        }
}

/// What a copy does when it opens the workspace or receives changes; gives whether it wrote.
bool settle(Document& doc)
{
    // Only merge_layout_rivals decides the returned flag, since writes made by apply_layout are
    // not counted; the commit then closes both.
    apply_layout(doc);
    bool wrote = merge_layout_rivals(doc);
    doc.commit();
    return wrote;
}

// Earlier versions made each shared object when they found none.

void old_connection(Document& doc, char const* id, bool removed = false)
{
    // Builds a connection entry by hand holding only id, name, engine and removed. It goes through
    // add_raw_entry, which creates the list if this copy has none.
    add_raw_entry(doc, "connections",
        { { "id", std::string(id) }, { "name", std::string("db") }, { "engine", std::string("postgres") },
            { "removed", removed } });
}

void old_query(Document& doc, char const* id)
{
    add_raw_entry(doc, "saved_queries",
        { { "id", std::string(id) }, { "name", std::string("q") }, { "sql", std::string("SELECT 1") } });
}

void old_text(Document& doc, std::string_view sql)
{
    // Creates a new editor map and text on each call, so copies that do this apart hold rival
    // objects under one key.
    auto editor = doc.put_object(ROOT, "editor", ObjKind::Map).value();
    auto text = doc.put_object(editor, "sql", ObjKind::Text).value();
    ASSERT_TRUE(doc.splice_text(text, 0, 0, sql));
}

void add(Document& doc, char const* id)
{
    ASSERT_TRUE(apply_db_action(AddConnection { id, "db", "postgres", "h", 5432, "d", "u", "" }, doc));
}

void save(Document& doc, char const* id) { ASSERT_TRUE(apply_db_action(SaveQuery { id, "q", "SELECT 1" }, doc)); }

struct TeamCase {
    char const* name;
    /// What each of two copies did before either saw the other's changes.
    std::function<void(Copies&)> setup;
    /// Whether the copies settle at the same moment (each before seeing the other's settling).
    bool settle_at_once;
    std::vector<char const*> connections;
    std::vector<char const*> queries;
    /// Pieces of SQL each shown exactly once.
    std::vector<std::string> sql;
};

class TeamSituation : public ::testing::TestWithParam<TeamCase> { };

TEST_P(TeamSituation, EveryCopyShowsEverythingOnce)
{
    // There are three copies even when setup touches only two, so the third must converge purely
    // from changes it receives.
    Copies copies(3);
    GetParam().setup(copies);
    for (auto& copy : copies)
        copy.commit();
    exchange(copies);
    for (auto& copy : copies) {
        settle(copy);
        // When settling is staggered, each copy's settle reaches the others before they settle
        // themselves.
        if (!GetParam().settle_at_once)
            exchange(copies);
    }
    exchange(copies);
    // After a full exchange every copy has seen all the settling, so a second settle must find no
    // rivals left to merge.
    for (auto& copy : copies)
        EXPECT_FALSE(settle(copy)) << "rivals are merged once, not again by every copy";

    auto ids = [](auto const& records) {
        std::vector<std::string> texts;
        for (auto const& record : records)
            texts.push_back(record.id.to_text());
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    auto expected_ids = [](std::vector<char const*> const& raw) {
        std::vector<std::string> texts(raw.begin(), raw.end());
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    for (auto const& copy : copies) {
        EXPECT_EQ(copy.heads(), copies.front().heads());
        EXPECT_EQ(ids(read_connections(copy)), expected_ids(GetParam().connections));
        EXPECT_EQ(ids(read_saved_queries(copy)), expected_ids(GetParam().queries));
        std::string const sql = read_editor_sql(copy);
        for (auto const& piece : GetParam().sql) {
            auto first = sql.find(piece);
            EXPECT_NE(first, std::string::npos) << piece << " missing from " << sql;
            // Searching again past the first match checks that merged rival texts did not
            // duplicate the piece.
            EXPECT_EQ(sql.find(piece, first + 1), std::string::npos) << piece << " twice in " << sql;
        }
    }
    // Writing after settling reaches one object everywhere.
    add(copies[0], ID_C);
    copies[0].commit();
    exchange(copies);
    EXPECT_EQ(ids(read_connections(copies[1])).size(), GetParam().connections.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Teams, TeamSituation,
    ::testing::Values(
        TeamCase { "FirstConnectionInTwoCopiesAtOnce",
            [](Copies& copies) {
                add(copies[0], ID_A);
                add(copies[1], ID_B);
            },
            true, { ID_A, ID_B }, {}, {} },
        TeamCase { "FirstQueryInTwoCopiesAtOnce",
            [](Copies& copies) {
                save(copies[0], ID_A);
                save(copies[1], ID_B);
            },
            true, {}, { ID_A, ID_B }, {} },
        TeamCase { "FirstTextInTwoCopiesAtOnce",
            [](Copies& copies) {
                write_editor_sql(copies[0], "SELECT mine;");
                write_editor_sql(copies[1], "SELECT theirs;");
                (void)ensure_editor_text(copies[2]); // opened before the folder reached it
            },
            true, {}, {}, { "SELECT mine;", "SELECT theirs;" } },
        TeamCase { "TodaysDocumentWithRivals",
            [](Copies& copies) {
                old_connection(copies[0], ID_A);
                old_connection(copies[1], ID_B);
                old_connection(copies[1], ID_C, true);
                old_query(copies[0], ID_A);
                old_query(copies[1], ID_B);
                old_text(copies[0], "SELECT team;");
                old_text(copies[1], "SELECT alone;");
            },
            false, { ID_A, ID_B }, { ID_A, ID_B }, { "SELECT team;", "SELECT alone;" } },
        TeamCase { "TodaysRivalsSettledByTwoCopiesAtOnce",
            [](Copies& copies) {
                old_connection(copies[0], ID_A);
                old_connection(copies[1], ID_B);
                old_text(copies[0], "SELECT team;");
                old_text(copies[1], "");
            },
            true, { ID_A, ID_B }, {}, { "SELECT team;" } },
        TeamCase { "NewCopyBeforeTodaysDocumentArrived",
            [](Copies& copies) {
                old_connection(copies[0], ID_A);
                old_text(copies[0], "SELECT team;");
                add(copies[1], ID_B);
                write_editor_sql(copies[1], "SELECT new;");
            },
            false, { ID_A, ID_B }, {}, { "SELECT team;", "SELECT new;" } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(Layout, TheFirstChangeIsTheSameEverywhereAndLosesToEarlierObjects)
{
    Document mine, theirs, earlier;
    // apply_layout on two fresh documents gives equal heads and the same editor text id, so copies
    // that start apart do not create rivals.
    apply_layout(mine);
    apply_layout(theirs);
    EXPECT_EQ(mine.heads(), theirs.heads()) << "made byte for byte alike";
    EXPECT_EQ(ensure_editor_text(mine), ensure_editor_text(theirs));
    EXPECT_FALSE(mine.has_open_transaction());

    old_text(earlier, "SELECT kept;");
    earlier.commit();
    // Merging in a document that made its own editor text shows that text, and the empty one from
    // apply_layout needs no merge.
    ASSERT_TRUE(mine.merge(earlier));
    EXPECT_EQ(read_editor_sql(mine), "SELECT kept;") << "an earlier version's text stays shown";
    EXPECT_FALSE(merge_layout_rivals(mine)) << "an empty rival needs no merge";
}

TEST(Layout, AnIdHeldTwiceIsShownOnceAndEditedEverywhere)
{
    Document doc;
    old_connection(doc, ID_A);
    // Two entries share one id. Reads show one record, and rename and remove reach both entries,
    // so the second does not reappear.
    old_connection(doc, ID_A);
    ASSERT_EQ(read_connections(doc).size(), 1u);
    ASSERT_TRUE(apply_db_action(RenameConnection { ID_A, "renamed" }, doc));
    EXPECT_EQ(read_connections(doc).front().name, "renamed");
    ASSERT_TRUE(apply_db_action(RemoveConnection { ID_A }, doc));
    EXPECT_TRUE(read_connections(doc).empty()) << "the second entry does not come back";
}

} // namespace
} // namespace db_client
