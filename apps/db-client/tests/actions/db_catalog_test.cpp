/*
 * Tests how a DbCatalog is built from a Session, a document and the editor text. It checks which
 * resources exist and which verbs each offers, in what order. It also checks when a verb is
 * unavailable and why, the exact payload each verb encodes, how resource ids are written, and when
 * the search index is rebuilt or kept. Each test changes the CatalogTest fixture's session,
 * document or edit flag, then calls refresh or workspace_resource. Payloads are compared as JSON
 * text.
 */
#include "catalog_build.hpp"
#include "catalog_fixture.hpp"
#include "db_action_json.hpp"
#include "resource_id.hpp"

#include <stdexcept>

namespace db_client::testing {
namespace {

using vesk_actions::resource::ActionArgs;
using vesk_actions::resource::Resource;

// Returns verb ids in the order the resource lists them; tests compare whole lists, so order
// matters.
std::vector<std::string> verb_ids(Resource const& resource)
{
    std::vector<std::string> ids;
    for (auto const& verb : resource.verbs)
        ids.push_back(verb.verb_id);
    return ids;
}

// Encodes a verb's payload with the given arguments. A missing verb or a failed encode records a
// test failure and returns an empty string, so the calling assertion fails instead of crashing.
std::string payload_of(Resource const& resource, std::string_view verb_id, ActionArgs const& args = {})
{
    auto const* verb = resource.verb(verb_id);
    EXPECT_NE(verb, nullptr) << resource.id << " has no " << verb_id;
    if (!verb)
        return {};
    auto encoded = verb->encoder(args);
    EXPECT_TRUE(encoded);
    return encoded ? encoded->payload : std::string();
}

/// The resource with an id, which must exist.
Resource const& at(DbCatalog const& catalog, std::string const& id)
{
    auto const found = catalog.resources.find(id);
    // A missing id throws, which gtest reports as a test failure, instead of dereferencing end().
    if (found == catalog.resources.end())
        throw std::runtime_error("no resource " + id);
    return found->second;
}

TEST_F(CatalogTest, WithoutASelectedConnectionOnlySavedQueriesExist)
{
    // With no connections, the saved query is the only resource, and its run payload carries an
    // empty connection_id.
    m_session = std::make_unique<Session>();
    save_query("Top albums", "SELECT 1");
    refresh();
    ASSERT_EQ(m_catalog->resources.size(), 1u);
    auto const& query = m_catalog->resources.begin()->second;
    EXPECT_EQ(query.kind, "database.saved-query");
    EXPECT_EQ(verb_ids(query), (std::vector<std::string> { "run", "remove" }));
    EXPECT_EQ(payload_of(query, "run"), R"({"RunQuery":{"connection_id":"","sql":"SELECT 1"}})");

    auto const workspace = workspace_resource(inputs());
    // The workspace is built apart from the catalog. Its query verb stays listed but is
    // unavailable, with code not_connected.
    ASSERT_EQ(verb_ids(workspace), (std::vector<std::string> { "query", "export_csv", "refresh_schema", "stop" }));
    ASSERT_TRUE(workspace.verbs[0].unavailable);
    EXPECT_EQ(workspace.verbs[0].unavailable->code, "not_connected");
}

TEST_F(CatalogTest, ASelectedConnectionNotConnectedHasNoDatabaseObjects)
{
    m_session = std::make_unique<Session>();
    // Two saved connections, neither connected, with edits allowed: only the two connection
    // resources appear.
    m_session->set_connections({ sample_connection(), scratch_connection("Scratch") });
    m_edits_allowed = true;
    refresh();
    EXPECT_EQ(resource_ids_of_kind("database.connection").size(), 2u);
    EXPECT_EQ(m_catalog->resources.size(), 2u) << "no database, schema, relation, result, transaction or history";

    // Editor text does not make the run verb available; only being connected does.
    auto const workspace = workspace_resource(inputs("SELECT 1"));
    auto const& run = workspace.verbs.at(0);
    EXPECT_EQ(run.label, "Run SQL");
    ASSERT_TRUE(run.unavailable);
    EXPECT_EQ(run.unavailable->code, "not_connected");
    EXPECT_EQ(run.unavailable->message, "Open a saved connection before running SQL");
    EXPECT_TRUE(run.is_destructive);
    ASSERT_TRUE(run.execution_setting);
    EXPECT_EQ(run.execution_setting->setting, 6);
    EXPECT_TRUE(run.execution_setting->enabled);
    ASSERT_TRUE(run.parameter);
    EXPECT_EQ(run.parameter->label, "SQL query");
    EXPECT_EQ(run.parameter->initial_text, "SELECT …");
}

TEST_F(CatalogTest, SampleWorkspaceOffersEveryObjectButKeepsConnectionsLocal)
{
    // The fixture's sample session is connected and has run one query, so database, relation,
    // column, result, transaction and history resources all exist. With m_edits_allowed still
    // false, each connection offers only connect.
    save_query("Top albums", "SELECT 1");
    refresh();
    auto const& session = *m_session;
    std::string const c = session.active_connection()->id.to_text();
    for (auto const& id : resource_ids_of_kind("database.connection"))
        EXPECT_EQ(verb_ids(at(*m_catalog, id)), std::vector<std::string> { "connect" }) << id;
    for (auto const& id : resource_ids_of_kind("database.saved-query"))
        EXPECT_EQ(verb_ids(at(*m_catalog, id)), (std::vector<std::string> { "run", "remove" }));

    auto const& database = at(*m_catalog, resource_id("database", { c, "main" }));
    EXPECT_EQ(database.label, "main");
    EXPECT_EQ(payload_of(database, "focus"), R"({"FocusCatalog":{"connection_id":")" + c + R"(","schema":null}})");
    EXPECT_EQ(database.verbs[0].effect_class, 2);

    auto const& albums = at(*m_catalog, resource_id("relation", { c, "main", "albums" }));
    EXPECT_EQ(albums.kind, "database.table");
    auto const& title = at(*m_catalog, resource_id("column", { c, "main", "albums", "title" }));
    EXPECT_EQ(verb_ids(title), std::vector<std::string> { "browse" });
    // A column has no browse verb of its own: its browse payload is its table's.
    EXPECT_EQ(payload_of(title, "browse"), payload_of(albums, "browse"));
    EXPECT_EQ(title.verbs[0].label, "Browse rows");

    std::string const generation = std::to_string(session.result_generation());
    // The result resource is keyed by connection id and the session's result generation, so each
    // new result gets a new id.
    auto const& result = at(*m_catalog, resource_id("query-result", { c, generation }));
    EXPECT_EQ(result.label, result_summary(*session.current_result()));
    EXPECT_EQ(verb_ids(result), (std::vector<std::string> { "show", "export_csv" }));

    auto const& transaction = at(*m_catalog, resource_id("transaction", { c }));
    EXPECT_EQ(verb_ids(transaction), (std::vector<std::string> { "begin", "commit", "rollback" }));
    EXPECT_FALSE(transaction.verbs[0].is_destructive);
    EXPECT_TRUE(transaction.verbs[1].is_destructive);
    EXPECT_EQ(payload_of(transaction, "rollback"), R"({"RunQuery":{"connection_id":")" + c + R"(","sql":"ROLLBACK"}})");
    // Found under its own name, the hit runs its own verb.
    auto const& commit = at(*m_catalog, resource_id("transaction-commit", { c }));
    EXPECT_EQ(payload_of(commit, "commit"), R"({"RunQuery":{"connection_id":")" + c + R"(","sql":"COMMIT"}})");

    // The history group has no verbs. Each entry has verbs, and its first verb is marked
    // destructive.
    EXPECT_TRUE(at(*m_catalog, resource_id("query-history", { c })).verbs.empty());
    auto const& entry = session.history().at(0);
    auto const& history = at(*m_catalog, resource_id("query-history-entry", { c, std::to_string(entry.generation) }));
    EXPECT_EQ(history.label, "Query " + std::to_string(entry.generation) + " · " + entry.sql);
    EXPECT_TRUE(history.verbs.at(0).is_destructive);
}

TEST_F(CatalogTest, EditableConnectionsCanBeRemovedAndRenamed)
{
    // Allowing edits adds remove and rename after connect.
    m_edits_allowed = true;
    refresh();
    auto const& sample = *m_session->active_connection();
    auto const& connection = at(*m_catalog, "connection:" + sample.id.to_text());
    EXPECT_EQ(verb_ids(connection), (std::vector<std::string> { "connect", "remove", "rename" }));
    EXPECT_TRUE(connection.verbs[1].is_destructive);
    EXPECT_EQ(connection.verbs[2].parameter->label, "Connection name");
    EXPECT_EQ(connection.verbs[2].parameter->initial_text, sample.name);
    DbAction const renamed = RenameConnection { sample.id.to_text(), "Renamed" };
    EXPECT_EQ(decode_db_action(payload_of(connection, "rename", ActionArgs { "Renamed" })), renamed);
    // Rename with no arguments encodes an empty name rather than failing.
    DbAction const unnamed = RenameConnection { sample.id.to_text(), "" };
    EXPECT_EQ(decode_db_action(payload_of(connection, "rename")), unnamed);
}

TEST_F(CatalogTest, IdsWriteEachPartInHexadecimal)
{
    auto const scratch = scratch_connection("Scratch");
    // connect_only gives a connected scratch SQLite session. Its catalog is then replaced by one
    // schema named a/b, holding table t with column x.
    connect_only(scratch);
    TableInfo table;
    table.name = "t";
    table.columns.emplace_back().name = "x";
    m_session->set_catalog({ SchemaInfo { "a/b", { table } } });
    refresh();
    std::string const c = scratch.id.to_text();
    std::string hex_c;
    // The expected id part: each byte of the connection id as two lowercase hex digits, high
    // nibble first.
    for (unsigned char ch : c)
        hex_c += std::string { "0123456789abcdef"[ch >> 4], "0123456789abcdef"[ch & 15] };

    // The scratch connection has no database name, so that part is empty, leaving a trailing
    // slash, and the label falls back to Connected database.
    auto const& database = at(*m_catalog, "database/" + hex_c + "/");
    EXPECT_EQ(database.label, "Connected database");
    EXPECT_EQ(at(*m_catalog, "schema/" + hex_c + "/612f62").label, "a/b");
    EXPECT_EQ(at(*m_catalog, "relation/" + hex_c + "/612f62/74").label, "t");
    EXPECT_EQ(at(*m_catalog, "column/" + hex_c + "/612f62/74/78").label, "x");
    // Worked example: a is 61, / is 2f and b is 62, so the single part a/b becomes 612f62, while
    // the two parts a and b become 61/62. Encoding each part keeps a slash inside a name from
    // being read as a separator.
    EXPECT_EQ(resource_id("schema", { "a", "b" }), "schema/61/62");
    EXPECT_NE(resource_id("schema", { "a/b" }), resource_id("schema", { "a", "b" }));
}

TEST_F(CatalogTest, SaveQueryOnlyForTextAndKeepsTheUntrimmedSql)
{
    // Blank or whitespace-only editor text offers neither save_query nor run_script.
    for (char const* blank : { "", "   ", " \n\t\n" })
        EXPECT_EQ(verb_ids(workspace_resource(inputs(blank))), (std::vector<std::string> { "query", "export_csv", "refresh_schema", "stop" }))
            << '"' << blank << '"';

    // Non-blank text adds save_query second and run_script last. Stop is unavailable because
    // nothing is running.
    auto const workspace = workspace_resource(inputs("SELECT 1 "));
    ASSERT_EQ(verb_ids(workspace), (std::vector<std::string> { "query", "save_query", "export_csv", "refresh_schema", "stop", "run_script" }));
    EXPECT_EQ(workspace.verb("stop")->unavailable->code, "not_running");
    EXPECT_EQ(payload_of(workspace, "run_script"),
        R"({"RunScript":{"connection_id":")" + m_session->active_connection()->id.to_text() + R"(","sql":"SELECT 1 "}})");
    EXPECT_FALSE(workspace.verbs[0].unavailable) << "the sample database is connected";
    auto const& save = workspace.verbs[1];
    EXPECT_EQ(save.label, "Save current query");
    EXPECT_EQ(save.parameter->label, "Query name");
    EXPECT_EQ(save.parameter->initial_text, "Saved query");
    EXPECT_FALSE(save.is_destructive);

    // Encoding twice with the same name must give two different valid UUIDs, and the SQL keeps its
    // trailing space.
    auto first = decode_db_action(payload_of(workspace, "save_query", ActionArgs { "Mine" }));
    auto second = decode_db_action(payload_of(workspace, "save_query", ActionArgs { "Mine" }));
    ASSERT_TRUE(first && second);
    auto const& saved = std::get<SaveQuery>(*first);
    EXPECT_EQ(saved.name, "Mine");
    EXPECT_EQ(saved.sql, "SELECT 1 ");
    EXPECT_TRUE(Uuid::parse(saved.id));
    EXPECT_NE(saved.id, std::get<SaveQuery>(*second).id) << "every invocation saves a new query";

    std::string const c = m_session->active_connection()->id.to_text();
    // The query verb takes its SQL from the argument, not from the editor text.
    EXPECT_EQ(payload_of(workspace, "query", ActionArgs { "SELECT 2" }),
        R"({"RunQuery":{"connection_id":")" + c + R"(","sql":"SELECT 2"}})");
}

TEST_F(CatalogTest, TheWorkspaceExportsOnlyAResultWithRows)
{
    // Rebuilds the workspace from the current fixture state on each call, so the three checks
    // below each see the changed session.
    auto const export_of = [&] { return *workspace_resource(inputs()).verb("export_csv"); };
    auto const offered = export_of();
    EXPECT_EQ(offered.label, "Export…");
    EXPECT_FALSE(offered.unavailable) << "the sample workspace starts with a result";
    EXPECT_FALSE(offered.is_destructive);
    EXPECT_EQ(offered.effect_class, 1);
    std::string const c = m_session->active_connection()->id.to_text();
    EXPECT_EQ(offered.encoder({})->payload, R"({"ExportCsv":{"connection_id":")" + c + R"(","result_generation":)"
            + std::to_string(m_session->result_generation()) + "}}");

    // A statement that returns no rows still leaves a current result, but export becomes
    // unavailable.
    m_session->run_query("CREATE TABLE scratch (x INTEGER)");
    m_session->wait_for_replies();
    ASSERT_TRUE(m_session->current_result());
    auto const no_rows = export_of();
    ASSERT_TRUE(no_rows.unavailable);
    EXPECT_EQ(no_rows.unavailable->message, "only row-returning query results can be exported as CSV");

    // A fresh session has no result at all, which gives a different message.
    m_session = std::make_unique<Session>();
    auto const no_result = export_of();
    ASSERT_TRUE(no_result.unavailable);
    EXPECT_EQ(no_result.unavailable->message, "there is no query result to export");
}

TEST_F(CatalogTest, RebuildsOnlyWhenAnInputChanges)
{
    refresh();
    // The index generation counts rebuilds; refreshing with unchanged inputs must leave it where
    // it was.
    auto const generation = [&] { return m_catalog->search->stats().generation; };
    auto const first = generation();
    refresh();
    EXPECT_EQ(generation(), first) << "an unchanged sync rebuilds nothing";

    save_query("Top albums", "SELECT 1");
    refresh();
    // Each changed input below (the document, the session's result, the edit flag and the session
    // catalog) adds exactly one rebuild.
    EXPECT_EQ(generation(), first + 1);
    EXPECT_EQ(resource_ids_of_kind("database.saved-query").size(), 1u);

    m_session->run_query("SELECT 2");
    m_session->wait_for_replies();
    refresh();
    EXPECT_EQ(generation(), first + 2);
    m_edits_allowed = true;
    refresh();
    EXPECT_EQ(generation(), first + 3);
    m_session->set_catalog({});
    refresh();
    EXPECT_EQ(generation(), first + 4);
    EXPECT_TRUE(resource_ids_of_kind("database.table").empty());
}

TEST_F(CatalogTest, AFailedIndexRefreshKeepsThePreviousBuild)
{
    refresh();
    auto const fingerprint = m_catalog->fingerprint;
    std::string const albums
        = resource_id("relation", { m_session->active_connection()->id.to_text(), "main", "albums" });

    CatalogBuild refused;
    // An entry with an empty id makes the index refresh fail.
    refused.entries.push_back({ "", "nameless", {} });
    // The failure is whole: the error goes into last_error, while the previous fingerprint and
    // resources stay in place and lookups still answer.
    auto failed = publish_catalog(*m_catalog, "another fingerprint", std::move(refused));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Database search index refresh failed: search entry without an id");
    EXPECT_EQ(m_catalog->last_error, failed.error());
    EXPECT_EQ(m_catalog->fingerprint, fingerprint);
    ASSERT_TRUE(catalog_resource(*m_catalog, albums));
    EXPECT_EQ(catalog_resource(*m_catalog, albums)->label, "albums");
    EXPECT_FALSE(catalog_resource(*m_catalog, "connection:nobody"));

    save_query("Top albums", "SELECT 1");
    refresh();
    EXPECT_FALSE(m_catalog->last_error) << "the next successful build clears the error";
}

TEST_F(CatalogTest, ARepeatedIdKeepsTheLaterResourceAndEntry)
{
    // Two replicas that add the same connection at once leave two entries with one id.
    auto first = scratch_connection("First");
    // The copy keeps the id, so both connections share it.
    auto second = first;
    second.name = "Second";
    m_session = std::make_unique<Session>();
    m_session->set_connections({ first, second });
    refresh();
    // The later connection's label wins, and the search index holds one entry for the id.
    EXPECT_EQ(at(*m_catalog, "connection:" + first.id.to_text()).label, "Second");
    EXPECT_EQ(m_catalog->search->stats().entries, 1u);
}

} // namespace
} // namespace db_client::testing
