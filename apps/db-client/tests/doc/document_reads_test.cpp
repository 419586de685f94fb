/*
 * Tests read_connections, read_saved_queries and find_entry_by_id against documents built by hand
 * with add_raw_entry, including wrong kinds, missing keys and entries that are not maps. Each
 * parameterised case builds a document, commits, reads, and checks that reading left no open
 * transaction. Fields of the wrong kind read as defaults. A connection entry with no usable id
 * gets a generated one that stays the same across reads and replicas.
 */
#include "document_reads.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "document_fixture.hpp"

namespace db_client {
namespace {

using testing::add_raw_entry;
using vesk_doc::Document;
using vesk_doc::Scalar;

constexpr char const* ID_A = "0b5e3f4e-2c1a-4d6e-9f00-0123456789ab";
constexpr char const* ID_B = "7d1c9a20-5e3b-4f61-8a2d-abcdefabcdef";

// Expected record with id, engine, name and port set and every other field at its default.
// Postgres is expected wherever the stored engine is missing or unknown.
SavedConnection connection(char const* id, Engine engine, std::string name = {}, std::uint16_t port = 0)
{
    SavedConnection expected;
    expected.id = *Uuid::parse(id);
    expected.engine = engine;
    expected.name = std::move(name);
    expected.port = port;
    return expected;
}

struct ReadCase {
    char const* name;
    std::function<void(Document&)> build;
    std::vector<SavedConnection> expected;
};

class ReadConnections : public ::testing::TestWithParam<ReadCase> { };

TEST_P(ReadConnections, GiveTheListedRecords)
{
    Document doc;
    GetParam().build(doc);
    doc.commit();
    EXPECT_EQ(read_connections(doc), GetParam().expected);
    EXPECT_FALSE(doc.has_open_transaction()) << "reads never write";
}

// The cases cover a missing or map-shaped connections key and an entry with every field present.
// They also check that removed counts only as a boolean true, that engine names match exactly with
// Postgres as the fallback, that ports are cut to their low 16 bits, and that wrong-kind fields
// and non-map entries are handled.
INSTANTIATE_TEST_SUITE_P(DocumentStates, ReadConnections,
    ::testing::Values(ReadCase { "NoConnectionsKey", [](Document&) {}, {} },
        ReadCase { "ConnectionsIsAMap",
            [](Document& doc) { (void)doc.put_object(vesk_doc::ROOT, "connections", vesk_doc::ObjKind::Map); }, {} },
        ReadCase { "EveryField",
            [](Document& doc) {
                add_raw_entry(doc, "connections",
                    { { "id", std::string(ID_A) }, { "name", std::string("Sales") }, { "engine", std::string("mysql") },
                        { "host", std::string("db") }, { "port", std::int64_t(3306) },
                        { "database", std::string("app") }, { "user", std::string("me") },
                        { "file_path", std::string("") }, { "removed", false }, { "is_sample", true } });
            },
            { [] {
                // The empty file_path matches the default, so the expected record needs no setting
                // for it.
                auto expected = connection(ID_A, Engine::Mysql, "Sales", 3306);
                expected.host = "db";
                expected.database = "app";
                expected.user = "me";
                expected.is_sample = true;
                return expected;
            }() } },
        ReadCase { "RemovedOnlyWhenBooleanTrue",
            [](Document& doc) {
                add_raw_entry(doc, "connections",
                    { { "id", std::string(ID_A) }, { "engine", std::string("sqlite") }, { "removed", true } });
                // A string "true" is not a boolean, so this entry stays listed.
                add_raw_entry(doc, "connections",
                    { { "id", std::string(ID_B) }, { "engine", std::string("sqlite") },
                        { "removed", std::string("true") } });
            },
            { connection(ID_B, Engine::Sqlite) } },
        ReadCase { "EngineKeysAreExact",
            [](Document& doc) {
                // SQLite in a different letter case is not a known engine key, so it falls back to
                // Postgres, as a missing engine does.
                add_raw_entry(doc, "connections", { { "id", std::string(ID_A) }, { "engine", std::string("SQLite") } });
                add_raw_entry(doc, "connections", { { "id", std::string(ID_B) } });
            },
            { connection(ID_A, Engine::Postgres), connection(ID_B, Engine::Postgres) } },
        ReadCase { "PortKeepsItsLow16Bits",
            [](Document& doc) {
                // 70000 - 65536 = 4464, the value its low 16 bits give.
                add_raw_entry(doc, "connections", { { "id", std::string(ID_A) }, { "port", std::int64_t(70000) } });
                // An unsigned 64-bit port is read the same as a signed one.
                add_raw_entry(doc, "connections", { { "id", std::string(ID_B) }, { "port", std::uint64_t(5432) } });
            },
            { connection(ID_A, Engine::Postgres, "", 4464), connection(ID_B, Engine::Postgres, "", 5432) } },
        ReadCase { "FieldsOfAnotherKindReadAsDefaults",
            [](Document& doc) {
                add_raw_entry(doc, "connections",
                    { { "id", std::string(ID_A) }, { "port", std::string("5432") }, { "name", std::int64_t(7) },
                        { "engine", true }, { "is_sample", std::string("true") } });
            },
            { connection(ID_A, Engine::Postgres) } },
        ReadCase { "EntriesThatAreNotMapsAreSkipped",
            [](Document& doc) {
                // A plain string at index 0 and a text object at index 1 are not maps, so only the
                // sqlite entry at index 2 is read.
                auto list = testing::root_list(doc, "connections");
                (void)doc.insert(list, 0, std::string(ID_A));
                (void)doc.insert_object(list, 1, vesk_doc::ObjKind::Text);
                add_raw_entry(doc, "connections", { { "id", std::string(ID_B) }, { "engine", std::string("sqlite") } });
            },
            { connection(ID_B, Engine::Sqlite) } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ReadConnectionsIds, AnEntryWithoutAValidIdGetsOneStableAcrossReadsAndReplicas)
{
    Document doc;
    add_raw_entry(doc, "connections", { { "name", std::string("no id") } });
    add_raw_entry(doc, "connections", { { "name", std::string("bad id") }, { "id", std::string("not-a-uuid") } });
    add_raw_entry(doc, "connections", { { "name", std::string("number id") }, { "id", std::int64_t(7) } });
    doc.commit();

    auto first = read_connections(doc);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(read_connections(doc), first) << "the same ids on every read";
    EXPECT_NE(first[0].id, first[1].id);
    EXPECT_NE(first[1].id, first[2].id);
    // Index 14 of the hyphenated UUID text is the version digit, and 8 is the version the test
    // expects for these generated ids.
    EXPECT_EQ(first[0].id.to_text()[14], '8') << "a name-based (version 8) UUID";

    Document replica;
    ASSERT_TRUE(replica.merge(doc));
    // A replica merged from this document derives the same ids, and nothing was written to store
    // them.
    EXPECT_EQ(read_connections(replica), first) << "the same ids on every replica";
    EXPECT_FALSE(doc.has_open_transaction()) << "nothing is written back";
}

TEST(ReadSavedQueries, ListOnlyLiveEntriesWithValidIds)
{
    Document doc;
    add_raw_entry(doc, "saved_queries",
        { { "id", std::string(ID_A) }, { "name", std::string("Top") }, { "sql", std::string("SELECT 1") } });
    add_raw_entry(doc, "saved_queries", { { "name", std::string("no id") } });
    add_raw_entry(doc, "saved_queries", { { "id", std::string("1234") } });
    add_raw_entry(doc, "saved_queries", { { "id", std::string(ID_B) }, { "removed", true } });
    add_raw_entry(
        doc, "saved_queries", { { "id", std::string(ID_B) }, { "sql", true }, { "removed", std::string("true") } });
    doc.commit();
    // Unlike connections, saved queries without a valid id are dropped. ID_B is listed from its
    // second entry, where removed is a string and sql of the wrong kind reads as empty. Its first
    // entry, with removed set to true, is not listed.
    EXPECT_EQ(read_saved_queries(doc),
        (std::vector<SavedQuery> { { *Uuid::parse(ID_A), "Top", "SELECT 1" }, { *Uuid::parse(ID_B), "", "" } }));

    Document wrong_kind;
    (void)wrong_kind.put(vesk_doc::ROOT, "saved_queries", std::string("[]"));
    // A string at saved_queries, rather than a list, yields no queries.
    EXPECT_TRUE(read_saved_queries(wrong_kind).empty());
}

TEST(FindEntryById, ComparesBytesAndIncludesRemovedEntries)
{
    Document doc;
    auto list = testing::root_list(doc, "connections");
    (void)doc.insert(list, 0, std::string(ID_A));
    add_raw_entry(doc, "connections", { { "id", std::string(ID_A) }, { "removed", true } });
    add_raw_entry(doc, "connections", { { "id", std::string(ID_A) } });
    // Index 0 holds a bare string and is passed over. The removed entry at index 1 is returned
    // before the live one at index 2.
    EXPECT_EQ(find_entry_by_id(doc, list, ID_A), 1u);
    // The same id in upper case does not match, since ids are compared byte for byte.
    EXPECT_EQ(find_entry_by_id(doc, list, "0B5E3F4E-2C1A-4D6E-9F00-0123456789AB"), std::nullopt);
    EXPECT_EQ(find_entry_by_id(doc, list, ID_B), std::nullopt);
}

} // namespace
} // namespace db_client
