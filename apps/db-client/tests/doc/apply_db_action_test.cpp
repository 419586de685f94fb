/*
 * Tests apply_db_action, which turns connection and saved-query actions into writes on a shared
 * document. Sequences of actions are applied and the result is read back with read_connections and
 * read_saved_queries. Each case also checks whether the last action left an open transaction,
 * which is how a no-op is told apart from a write. Further tests look at the raw entry a new
 * connection produces, how a failed write is reported, and which TLS keys are stored.
 */
#include "apply_db_action.hpp"

#include <gtest/gtest.h>

#include "document_fixture.hpp"
#include "document_fields.hpp"
#include "document_keys.hpp"
#include "document_reads.hpp"

namespace db_client {
namespace {

using vesk_doc::Document;

constexpr char const* ID_A = "0b5e3f4e-2c1a-4d6e-9f00-0123456789ab";
constexpr char const* ID_B = "7d1c9a20-5e3b-4f61-8a2d-abcdefabcdef";

// The port is 32-bit here, so a case can store a value that does not fit the 16-bit port the
// reader returns.
AddConnection add(char const* id, std::string name, std::uint32_t port = 5432)
{
    return { id, std::move(name), "postgres", "db", port, "app", "me", "" };
}

// The record read_connections should give back for an entry made by add with the same id, name and
// port.
SavedConnection listed(char const* id, std::string name, std::uint16_t port = 5432)
{
    SavedConnection connection;
    connection.id = *Uuid::parse(id);
    connection.name = std::move(name);
    connection.engine = Engine::Postgres;
    connection.host = "db";
    connection.port = port;
    connection.database = "app";
    connection.user = "me";
    return connection;
}

SavedQuery query(char const* id, std::string name, std::string sql)
{
    return { *Uuid::parse(id), std::move(name), std::move(sql) };
}

struct ApplyCase {
    char const* name;
    void (*setup)(Document&);
    std::vector<DbAction> actions;
    std::vector<SavedConnection> connections;
    std::vector<SavedQuery> queries;
    /// Whether the last action wrote anything.
    bool last_writes;
};

void empty(Document&) { }

class ApplyDbAction : public ::testing::TestWithParam<ApplyCase> { };

TEST_P(ApplyDbAction, LeavesTheExpectedLists)
{
    Document doc;
    GetParam().setup(doc);
    doc.commit();
    for (auto const& action : GetParam().actions) {
        // Committing before each action closes the previous action's transaction, so
        // has_open_transaction afterwards reflects only the last action.
        doc.commit();
        ASSERT_TRUE(apply_db_action(action, doc));
    }
    EXPECT_EQ(doc.has_open_transaction(), GetParam().last_writes);
    EXPECT_EQ(read_connections(doc), GetParam().connections);
    EXPECT_EQ(read_saved_queries(doc), GetParam().queries);
}

// In these cases a map under connections is replaced by a list, and port 65536 is stored but read
// as 0. Re-adding a removed id revives it under its old name. Adding a live id, repeating a rename
// or a save, and acting on unknown ids or before any list exists all write nothing. Saving a query
// replaces a live or removed entry with the same id.
INSTANTIATE_TEST_SUITE_P(DocumentStates, ApplyDbAction,
    ::testing::Values(
        ApplyCase { "AddCreatesTheList", empty, { add(ID_A, "Sales") }, { listed(ID_A, "Sales") }, {}, true },
        ApplyCase { "AddReplacesAConnectionsMap",
            [](Document& doc) { (void)doc.put_object(vesk_doc::ROOT, "connections", vesk_doc::ObjKind::Map); },
            { add(ID_A, "Sales") }, { listed(ID_A, "Sales") }, {}, true },
        ApplyCase {
            "AddKeepsThePortTheReaderCuts", empty, { add(ID_A, "Big", 65536) }, { listed(ID_A, "Big", 0) }, {}, true },
        ApplyCase { "RemoveThenAddRevivesUnderTheOldName", empty,
            { add(ID_A, "Old"), RemoveConnection { ID_A }, add(ID_A, "New") }, { listed(ID_A, "Old") }, {}, true },
        ApplyCase { "AddOfALiveIdWritesNothing", empty, { add(ID_A, "Old"), add(ID_A, "New") }, { listed(ID_A, "Old") },
            {}, false },
        ApplyCase { "RenameWrites", empty, { add(ID_A, "Old"), RenameConnection { ID_A, "New" } },
            { listed(ID_A, "New") }, {}, true },
        ApplyCase { "TheSameRenameTwiceWritesOnce", empty,
            { add(ID_A, "Old"), RenameConnection { ID_A, "New" }, RenameConnection { ID_A, "New" } },
            { listed(ID_A, "New") }, {}, false },
        ApplyCase { "RemoveMarksOnlyItsEntry", empty, { add(ID_A, "A"), add(ID_B, "B"), RemoveConnection { ID_A } },
            { listed(ID_B, "B") }, {}, true },
        ApplyCase { "UnknownIdsChangeNothing", empty,
            { add(ID_A, "A"), RenameConnection { ID_B, "B" }, RemoveConnection { ID_B }, RemoveQuery { ID_B } },
            { listed(ID_A, "A") }, {}, false },
        ApplyCase { "EditsBeforeAnyListChangeNothing", empty,
            { RenameConnection { ID_A, "A" }, RemoveConnection { ID_A }, RemoveQuery { ID_A } }, {}, {}, false },
        ApplyCase { "SaveQueryAppends", empty, { SaveQuery { ID_A, "Top", "SELECT 1" } }, {},
            { query(ID_A, "Top", "SELECT 1") }, true },
        ApplyCase { "SaveQueryRevivesAndReplaces", empty,
            { SaveQuery { ID_A, "Top", "SELECT 1" }, RemoveQuery { ID_A }, SaveQuery { ID_A, "Top 10", "SELECT 10" } },
            {}, { query(ID_A, "Top 10", "SELECT 10") }, true },
        ApplyCase { "SaveQueryReplacesALiveOne", empty,
            { SaveQuery { ID_A, "Top", "SELECT 1" }, SaveQuery { ID_A, "Top", "SELECT 2" } }, {},
            { query(ID_A, "Top", "SELECT 2") }, true },
        ApplyCase { "TheSameSaveTwiceWritesOnce", empty,
            { SaveQuery { ID_A, "Top", "SELECT 1" }, SaveQuery { ID_A, "Top", "SELECT 1" } }, {},
            { query(ID_A, "Top", "SELECT 1") }, false },
        ApplyCase { "RemoveQuery", empty,
            { SaveQuery { ID_A, "A", "SELECT 1" }, SaveQuery { ID_B, "B", "SELECT 2" }, RemoveQuery { ID_B } }, {},
            { query(ID_A, "A", "SELECT 1") }, true }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ApplyDbActionEntries, ANewEntryHoldsEveryFieldAsItsKind)
{
    Document doc;
    // Port 65536 and a file path on a mysql entry are stored as given; narrowing the port happens
    // only on reading.
    ASSERT_TRUE(apply_db_action(AddConnection { ID_A, "Sales", "mysql", "db", 65536, "app", "me", "/x.db" }, doc));
    auto list = testing::root_list(doc, "connections");
    auto entry = std::get<vesk_doc::ObjectRef>(doc.get_at(list, 0).value()).id;
    auto field = [&](char const* key) { return std::get<vesk_doc::Scalar>(doc.get(entry, key).value().value()); };
    EXPECT_EQ(field("id"), vesk_doc::Scalar(std::string(ID_A)));
    EXPECT_EQ(field("engine"), vesk_doc::Scalar(std::string("mysql")));
    EXPECT_EQ(field("port"), vesk_doc::Scalar(std::int64_t(65536)));
    EXPECT_EQ(field("file_path"), vesk_doc::Scalar(std::string("/x.db")));
    EXPECT_EQ(field("removed"), vesk_doc::Scalar(false));
    // is_sample is not written, so the entry holds nine keys: id, name, engine, host, port,
    // database, user, file_path and removed.
    EXPECT_EQ(doc.get(entry, "is_sample").value(), std::nullopt);
    EXPECT_EQ(doc.keys(entry).value().size(), 9u);
}

TEST(ApplyDbActionEntries, AFailingWriteToANewEntryIsTheActionsError)
{
    Document doc;
    // The byte 0xFF is not valid UTF-8, so writing this SQL into a new entry fails with
    // InvalidText, and the action returns that error.
    auto failed = apply_db_action(SaveQuery { ID_A, "Top", "SELECT '\xFF'" }, doc);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, vesk_doc::ErrorKind::InvalidText);
    // On an existing entry the same failure is passed over.
    ASSERT_TRUE(apply_db_action(SaveQuery { ID_B, "Top", "SELECT 1" }, doc));
    // On an existing entry the same failed write is passed over: the action succeeds and the
    // stored SQL stays SELECT 1.
    EXPECT_TRUE(apply_db_action(SaveQuery { ID_B, "Top", "SELECT '\xFF'" }, doc));
    EXPECT_EQ(read_saved_queries(doc).back(), query(ID_B, "Top", "SELECT 1"));
}

TEST(ApplyDbActionEntries, SavedConnectionsRoundTrip)
{
    SavedConnection saved = new_saved_connection(Engine::Mysql);
    saved.name = "Warehouse";
    saved.database = "dw";
    saved.user = "analyst";
    saved.password = "never stored";
    Document doc;
    // The password is not written into the document, so it is cleared before comparing with what
    // is read back.
    ASSERT_TRUE(apply_db_action(add_connection_from(saved), doc));
    saved.password.clear();
    EXPECT_EQ(read_connections(doc), std::vector<SavedConnection> { saved });
}

TEST(ApplyDbActionEntries, SecurityKeysAreWrittenOnlyWhenChosen)
{
    SavedConnection plain = new_saved_connection(Engine::Postgres);
    SavedConnection verified = new_saved_connection(Engine::Postgres);
    verified.tls_mode = TlsMode::VerifyFull;
    verified.tls_ca_file = "/etc/ssl/shop-ca.pem";
    Document doc;
    ASSERT_TRUE(apply_db_action(add_connection_from(plain), doc));
    ASSERT_TRUE(apply_db_action(add_connection_from(verified), doc));
    // Both records read back unchanged, whether or not a TLS mode and CA file were chosen.
    EXPECT_EQ(read_connections(doc), (std::vector<SavedConnection> { plain, verified }));

    // An entry an earlier version wrote has no such keys; one a later version wrote may hold a
    // mode this one does not know, which reads as not chosen.
    auto list = object_under(doc, vesk_doc::ROOT, keys::CONNECTIONS, vesk_doc::ObjKind::List);
    ASSERT_TRUE(list);
    auto first = map_at(doc, *list, 0);
    ASSERT_TRUE(first);
    // The plain entry holds neither TLS key, since none was chosen for it.
    EXPECT_FALSE(scalar_under(doc, *first, keys::TLS_MODE));
    EXPECT_FALSE(scalar_under(doc, *first, keys::TLS_CA_FILE));
    auto second = map_at(doc, *list, 1);
    ASSERT_TRUE(second);
    // An unknown mode text reads as no mode, while the CA file beside it is still read.
    ASSERT_TRUE(doc.put(*second, keys::TLS_MODE, vesk_doc::Scalar(std::string("verify-everything"))));
    EXPECT_EQ(read_connections(doc)[1].tls_mode, std::nullopt);
    EXPECT_EQ(read_connections(doc)[1].tls_ca_file, "/etc/ssl/shop-ca.pem");
}

} // namespace
} // namespace db_client
