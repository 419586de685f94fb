/*
 * Tests the app's operations and how it runs SQL. execute_operation refuses, with an exact
 * message, an operation whose connection, schema, result generation or history entry is no longer
 * current. Connect, show, focus, browse, rerunning history and the catalog published each frame
 * all succeed on the current state. Other tests cover which statements ask for confirmation before
 * they run, running the statement at the caret or the selection, scripts that fail part way,
 * stopping, transactions and the confirmation card. The later namespaces cover connections and
 * editor text shared through the document folder, and the connection dialog. Workspace::standard
 * connects to the sample database with one query already in history.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "db_catalog.hpp"
#include "document_reads.hpp"
#include "editor_text.hpp"
#include "resource_id.hpp"
#include "sample_database.hpp"
#include "snippets.hpp"
#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;

// Values the refusal cases build their operations from: the active connection's id, the id of a
// second saved connection that is not active, a fresh random UUID that names no saved connection,
// and the current result generation.
struct Ids {
    std::string active;
    std::string other;
    std::string unknown;
    std::uint64_t generation = 0;
};

struct RefusalCase {
    char const* name;
    std::function<DbClientOperation(Ids const&)> operation;
    char const* error;
};

class RefusedOperations : public ::testing::TestWithParam<RefusalCase> { };

// Each case builds its operation from ids taken in a fresh standard workspace, and it must be
// refused with exactly its message.
TEST_P(RefusedOperations, SayWhyTheyNoLongerApply)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    Ids const ids { workspace.connection_id(0), workspace.connection_id(1), Uuid::random_v4().to_text(),
        app.session().result_generation() };
    auto const executed = app.execute_operation(GetParam().operation(ids));
    ASSERT_FALSE(executed);
    EXPECT_EQ(executed.error(), GetParam().error);
}

using namespace operation;
// A generation one below or one above the current one is equally stale. History entry 99 does not
// exist, and "not-a-uuid" fails as an id before any lookup is made.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedOperations,
    ::testing::Values(
        RefusalCase { "invalid_id", [](Ids const&) { return Connect { "not-a-uuid" }; }, "invalid database connection id" },
        RefusalCase { "focus_other_connection", [](Ids const& ids) { return FocusCatalog { ids.other, {} }; },
            "the catalog connection is no longer active" },
        RefusalCase { "focus_unknown_schema", [](Ids const& ids) { return FocusCatalog { ids.active, "nope" }; },
            "schema is no longer available in the active catalog" },
        RefusalCase { "show_older_result",
            [](Ids const& ids) { return ShowResult { ids.active, ids.generation - 1 }; },
            "the query result is no longer current" },
        RefusalCase { "history_entry_gone", [](Ids const& ids) { return RunHistory { ids.active, 99 }; },
            "the local history entry is no longer available" },
        RefusalCase { "run_on_inactive", [](Ids const& ids) { return RunQuery { ids.other, "SELECT 1" }; },
            "the requested connection is no longer active" },
        RefusalCase { "connect_unknown", [](Ids const& ids) { return Connect { ids.unknown }; },
            "connection is no longer available" },
        RefusalCase { "browse_inactive", [](Ids const& ids) { return BrowseTable { ids.other, "main", "tracks" }; },
            "the table's connection is no longer open" },
        RefusalCase { "browse_missing_table", [](Ids const& ids) { return BrowseTable { ids.active, "main", "nope" }; },
            "table is no longer available in the active schema" },
        RefusalCase { "export_older_result",
            [](Ids const& ids) { return ExportCsv { ids.active, ids.generation + 1 }; },
            "the query result is no longer current" }),
    [](auto const& info) { return std::string(info.param.name); });

// With a saved connection that has never been connected, RunQuery is refused, and run_sql puts the
// same message in the status. Once the active index is set to 1, the status becomes Failed with a
// different, capitalized text.
TEST(Operations, RunNeedsAConnectedActiveConnection)
{
    Session session;
    session.set_connections({ sample_connection() });
    DbClientApp app(std::move(session), true);
    std::string const id = app.session().connections()[0].id.to_text();
    auto const refused = app.execute_operation(RunQuery { id, "SELECT 1" });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "connect to this database before running SQL");

    app.run_sql("SELECT 1");
    EXPECT_EQ(app.session().status().text, "connect to this database before running SQL");
    app.session().set_active_index(1);
    app.run_sql("SELECT 1");
    EXPECT_EQ(app.session().status(),
        (SessionStatus { SessionStatus::Kind::Failed, "Connect to a database before running SQL" }));
}

TEST(Operations, ConnectMakesAnotherSavedConnectionActive)
{
    auto const file = std::filesystem::path(::testing::TempDir()) / "operations_connect.sqlite";
    // Removing the file first makes the second connection start from no database file.
    std::filesystem::remove(file);
    Session session;
    SavedConnection second = new_saved_connection(Engine::Sqlite);
    second.name = "Second";
    second.file_path = file.string();
    session.set_connections({ sample_connection(), second });
    session.connect_active();
    session.wait_for_replies();
    DbClientApp app(std::move(session), true);

    // Connect to the second saved connection makes it active. It is connected once the replies
    // arrive.
    ASSERT_TRUE(app.execute_operation(Connect { second.id.to_text() }));
    app.session().wait_for_replies();
    EXPECT_EQ(app.session().active_index(), 1u);
    EXPECT_TRUE(app.session().connected());
}

// The catalog is taken once, before the table is created. After the query's replies and a single
// frame, that same catalog shows the new relation.
TEST(Operations, TheActionCatalogIsPublishedEveryFrame)
{
    Workspace workspace = Workspace::standard();
    auto const catalog = workspace.app().catalog();
    auto const relation = catalog_resource(*catalog, resource_id("relation", { workspace.connection_id(0), "main", "tracks" }));
    EXPECT_TRUE(relation);
    workspace.app().run_sql("CREATE TABLE added_now (x INTEGER)");
    workspace.app().session().wait_for_replies();
    workspace.harness().run_frame();
    EXPECT_TRUE(catalog_resource(*catalog, resource_id("relation", { workspace.connection_id(0), "main", "added_now" })));
}

// ShowResult brings the Query tab back from Data, and FocusCatalog reopens the closed sidebar.
// BrowseTable selects genres and loads its six rows once the replies arrive. RunHistory reruns the
// first entry and appends it, so history grows to 2 with FIRST_QUERY last.
TEST(Operations, ShowFocusBrowseAndHistoryWorkOnTheCurrentState)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    std::string const id = workspace.connection_id(0);
    app.switch_tab(ResultsTab::Data);
    ASSERT_TRUE(app.execute_operation(ShowResult { id, app.session().result_generation() }));
    EXPECT_EQ(app.session().results_tab(), ResultsTab::Query);

    app.sidebar().close();
    ASSERT_TRUE(app.execute_operation(FocusCatalog { id, "main" }));
    EXPECT_TRUE(app.sidebar().wants_open());

    ASSERT_TRUE(app.execute_operation(BrowseTable { id, "main", "genres" }));
    app.session().wait_for_replies();
    EXPECT_EQ(app.session().selected_table(), (TableRef { "main", "genres" }));
    EXPECT_EQ(app.session().current_page()->rows.size(), 6u);

    std::uint64_t const first = app.session().history().front().generation;
    ASSERT_TRUE(app.execute_operation(RunHistory { id, first }));
    app.session().wait_for_replies();
    EXPECT_EQ(app.session().history().back().sql, FIRST_QUERY);
    EXPECT_EQ(app.session().history().size(), 2u);
}

// CREATE TABLE gives a result that returns no rows. Even with its generation current, export is
// refused because the result is not a row result.
TEST(Operations, ExportChecksTheResultBeforeAnythingElse)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    std::string const id = workspace.connection_id(0);
    app.run_sql("CREATE TABLE scratch (x INTEGER)");
    app.session().wait_for_replies();
    auto const not_rows = app.execute_operation(ExportCsv { id, app.session().result_generation() });
    ASSERT_FALSE(not_rows);
    EXPECT_EQ(not_rows.error(), "only row-returning query results can be exported as CSV");
}

// confirm means a confirmation card is expected; runs means the query starts at once without one.
struct ConfirmCase {
    char const* name;
    char const* sql;
    bool confirm;
    bool runs;
};

class RunRequests : public ::testing::TestWithParam<ConfirmCase> { };

// Invoking run is handled even when nothing runs. The card's text is checked after settle, so that
// it agrees with pending_confirmation.
TEST_P(RunRequests, WaitForConfirmationOnlyWhenTheStatementMayChangeData)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    app.replace_sql(GetParam().sql);
    ASSERT_TRUE(workspace.harness().invoke("db.query.run"));
    EXPECT_EQ(app.pending_confirmation().has_value(), GetParam().confirm);
    EXPECT_EQ(app.session().running().has_value(), GetParam().runs);
    workspace.settle();
    bool const card = workspace.drawn_text().find("Run destructive statement?") != std::string::npos;
    EXPECT_EQ(card, GetParam().confirm);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunRequests,
    ::testing::Values(ConfirmCase { "empty_text_runs_nothing", "", false, false },
        ConfirmCase { "only_a_comment_runs_nothing", "-- SELECT 1", false, false },
        ConfirmCase { "two_selects_run_one", "SELECT 1; SELECT 2", false, true },
        ConfirmCase { "one_select", "SELECT name FROM genres", false, true },
        ConfirmCase { "read_only_with", "WITH g AS (SELECT 1) SELECT * FROM g", false, true },
        ConfirmCase { "comment_mentioning_drop", "-- DROP TABLE tracks\nSELECT 1", false, true },
        ConfirmCase { "literal_mentioning_delete", "SELECT 'DELETE' AS word", false, true },
        ConfirmCase { "reading_pragma", "PRAGMA table_info(tracks)", false, true },
        ConfirmCase { "setting_pragma", "PRAGMA foreign_keys = OFF", true, false },
        ConfirmCase { "delete", "DELETE FROM genres", true, false }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(RunPicks, TheStatementUnderTheCaretOrTheSelection)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    app.replace_sql("SELECT 1 AS first;\nSELECT 2 AS second;");
    // Control+Home puts the caret in the first statement, so Control+Enter runs only that one and
    // the result's single column is "first".
    workspace.harness().key(vesk_ui::Key::Home, { .control = true });
    workspace.harness().key(vesk_ui::Key::Enter, { .control = true });
    workspace.settle();
    ASSERT_TRUE(app.session().current_result());
    EXPECT_EQ(app.session().current_result()->columns, std::vector<std::string> { "first" });

    // With everything selected both statements run: the status counts two statements and two
    // results, and the current result is the last one.
    workspace.harness().key('a', { .control = true });
    workspace.harness().key(vesk_ui::Key::Enter, { .control = true });
    workspace.settle();
    EXPECT_EQ(app.session().status().text, "2 statements · 0 rows affected · 2 results");
    EXPECT_EQ(app.session().current_result()->columns, std::vector<std::string> { "second" });
}

// Control+Shift+Enter runs the whole script. Only the statements that change data appear in the
// card, one per line, and nothing runs until it is answered.
TEST(RunScript, ChangesAreConfirmedTogetherAndAFailurePutsTheCaretWhereItWentWrong)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    std::string const script = "SELECT 1;\nDELETE FROM genres WHERE genre_id = 6;\nSELECT * FROM nowhere;\n"
                               "UPDATE genres SET name = 'x' WHERE genre_id = 5;";
    app.replace_sql(script);
    workspace.harness().key(vesk_ui::Key::Enter, { .shift = true, .control = true });
    EXPECT_EQ(app.pending_confirmation(),
        "DELETE FROM genres WHERE genre_id = 6;\nUPDATE genres SET name = 'x' WHERE genre_id = 5");
    EXPECT_FALSE(app.session().running()) << "nothing runs before the answer";
    // Control+Enter confirms the card. Statement 3 then fails, and the status names its position
    // out of four.
    workspace.harness().key(vesk_ui::Key::Enter, { .control = true });
    workspace.settle();
    EXPECT_EQ(app.session().status().kind, SessionStatus::Kind::Failed);
    EXPECT_EQ(app.session().status().text, "Statement 3 of 4 failed: no such table: nowhere");
    // This SQLite names no place for a missing table: the caret goes to the statement.
    EXPECT_EQ(app.editor().selection(), vesk_ui::editing::Selection::caret(script.find("SELECT * FROM nowhere")));
    // With no place named in the error, nothing in the text is flagged.
    EXPECT_FALSE(app.editor().flagged());

    // In a script the caret moves to the misspelt column and its four characters, "nmae", are
    // flagged as the half-open range from place to place plus 4.
    app.replace_sql("SELECT 1;\nSELECT nmae FROM genres;");
    workspace.harness().key(vesk_ui::Key::Enter, { .shift = true, .control = true });
    workspace.settle();
    std::size_t const place = app.editor().text().find("nmae");
    EXPECT_EQ(app.editor().selection(), vesk_ui::editing::Selection::caret(place)) << "on the column it named";
    EXPECT_EQ(app.editor().flagged(), std::pair(place, place + 4));
}

TEST(RunQuery, AClickOnTheErrorPutsTheCaretOnTheFlaggedName)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    std::string const sql = "SELECT album_id,\n  titel FROM albums";
    app.replace_sql(sql);
    workspace.harness().key(vesk_ui::Key::Home, { .control = true });
    workspace.harness().key(vesk_ui::Key::Enter, { .control = true });
    workspace.settle();
    ASSERT_EQ(app.session().status().kind, SessionStatus::Kind::Failed);
    std::size_t const place = sql.find("titel");
    // The flag covers the five characters of "titel", but with only one statement in the text the
    // caret is not moved.
    EXPECT_EQ(app.editor().flagged(), std::pair(place, place + 5));
    EXPECT_EQ(app.editor().selection(), vesk_ui::editing::Selection::caret(0)) << "one statement: the caret stays";

    // A click on the error moves the caret to the flagged name and focuses the editor.
    workspace.harness().click(app.hits().error.center());
    EXPECT_EQ(app.editor().selection(), vesk_ui::editing::Selection::caret(place));
    EXPECT_TRUE(app.editor().is_focused());

    workspace.harness().type("x");
    EXPECT_FALSE(app.editor().flagged()) << "an edit clears the flag, which would point elsewhere";
}

TEST(StopQuery, EscapeStopsARunningQueryAndTheRunButtonSaysStop)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    // The recursive query never ends by itself, so it is still running when it is stopped.
    app.replace_sql("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s) SELECT count(*) FROM s");
    workspace.harness().key(vesk_ui::Key::Enter, { .control = true });
    ASSERT_TRUE(app.session().running());
    workspace.harness().run_frame();
    EXPECT_NE(workspace.drawn_text().find("Stop"), std::string::npos);
    EXPECT_NE(workspace.drawn_text().find("Running… "), std::string::npos) << "with the time so far";
    // Escape stops the running query, and the status then begins with "Stopped after ".
    workspace.harness().key(vesk_ui::Key::Escape);
    workspace.settle();
    EXPECT_FALSE(app.session().running());
    EXPECT_TRUE(app.session().status().text.starts_with("Stopped after ")) << app.session().status().text;

    // The control in the Run button's place follows: Stop while a query runs, then Run again.
    app.replace_sql("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s) SELECT count(*) FROM s");
    // The same stop also works through the action ids, with a frame between run and stop.
    ASSERT_TRUE(workspace.harness().invoke("db.query.run"));
    workspace.harness().run_frame();
    ASSERT_TRUE(workspace.harness().invoke("db.query.stop"));
    workspace.settle();
    EXPECT_FALSE(app.session().running());
}

TEST(Transactions, CommitAndRollbackInTheResultsHeader)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    // BEGIN is not a read, so it waits for the card, and Control+Enter confirms it.
    app.replace_sql("BEGIN");
    workspace.harness().key(vesk_ui::Key::Enter, { .control = true });
    EXPECT_EQ(app.pending_confirmation(), "BEGIN") << "anything but a read asks first";
    workspace.harness().key(vesk_ui::Key::Enter, { .control = true });
    workspace.settle();
    EXPECT_NE(workspace.drawn_text().find("In transaction"), std::string::npos);
    // Commit ends the transaction and the header text goes away. Rollback is then not handled at
    // all.
    ASSERT_TRUE(workspace.harness().invoke("db.results.commit"));
    workspace.settle();
    EXPECT_EQ(app.session().transaction(), TransactionState::None);
    EXPECT_EQ(workspace.drawn_text().find("In transaction"), std::string::npos);
    EXPECT_FALSE(workspace.harness().invoke("db.results.rollback")) << "offered only inside a transaction";
}

TEST(Confirmation, RunsTheStoredTextEvenAfterTheEditorChanged)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    app.replace_sql("DELETE FROM genres WHERE genre_id = 6");
    // request_run keeps the DELETE text as the pending confirmation. The editor is changed before
    // Control+Enter confirms, and the stored DELETE is what runs, not the editor's current text.
    app.request_run();
    app.replace_sql("SELECT 1");
    workspace.harness().key(vesk_ui::Key::Enter, { .control = true });
    EXPECT_FALSE(app.pending_confirmation());
    app.session().wait_for_replies();
    EXPECT_EQ(app.session().history().back().sql, "DELETE FROM genres WHERE genre_id = 6");
}

TEST(Confirmation, CancelEscapeAndTheKeyboardLeaveTheDatabaseAlone)
{
    Workspace workspace = Workspace::standard(StartSwitch::Confirm);
    DbClientApp& app = workspace.app();
    vesk_ui::testing::Harness& harness = workspace.harness();
    // The standard workspace started with a confirmation pending, and a click on Cancel clears it.
    harness.click(app.confirmation().cancel_rect().center());
    EXPECT_FALSE(app.pending_confirmation());

    // Keys press the focused button, and Cancel is focused first.
    for (auto const key : { vesk_ui::Key::Escape, vesk_ui::Key::Enter, vesk_ui::Key::Space }) {
        app.set_pending_confirmation("DROP TABLE albums;");
        harness.key(key);
        EXPECT_FALSE(app.pending_confirmation()) << int(key);
    }
    // Control+W also dismisses the card. Through all of these, history keeps its single entry and
    // nothing is running.
    app.set_pending_confirmation("DROP TABLE albums;");
    harness.key('w', { .control = true });
    EXPECT_FALSE(app.pending_confirmation());
    EXPECT_EQ(app.session().history().size(), 1u);
    EXPECT_FALSE(app.session().running());

    app.replace_sql("DELETE FROM genres WHERE genre_id = 6");
    app.request_run();
    // Tab moves focus off Cancel, so Enter then confirms and the DELETE runs.
    harness.key(vesk_ui::Key::Tab);
    harness.key(vesk_ui::Key::Enter);
    EXPECT_FALSE(app.pending_confirmation());
    app.session().wait_for_replies();
    EXPECT_EQ(app.session().history().back().sql, "DELETE FROM genres WHERE genre_id = 6");
}

} // namespace
} // namespace db_client::app

namespace db_client::app {
namespace {

// add_connection goes through the document, so the session sees the connection only after settle,
// and then connects to it. The password stays in the session only. It is in neither the single
// db_client.action message sent to the peer nor the folder's saved bytes. Removing the connection
// by its id empties the list and shows the empty-state text.
TEST(SharedConnections, AddedThroughTheDocumentAndConnectedOnceItHoldsThem)
{
    auto const folder = std::filesystem::path(::testing::TempDir()) / "shared_connections";
    Workspace workspace(empty_start(testing::document_in(folder)));
    DbClientApp& app = workspace.app();

    // The peer is added before the edit, so its queue holds only this connection's message.
    auto const peer = app.transport().add_peer();
    SavedConnection added = new_saved_connection(Engine::Sqlite);
    added.name = "Local file";
    added.file_path = (folder / "local.sqlite").string();
    added.password = "kept in memory";
    app.add_connection(added);
    EXPECT_TRUE(app.session().connections().empty()); // it arrives through the document
    workspace.settle();
    ASSERT_EQ(app.session().connections().size(), 1u);
    EXPECT_EQ(app.session().connections()[0].name, "Local file");
    EXPECT_TRUE(app.session().connected());
    EXPECT_TRUE(app.session().has_password(added.id));
    // Collaborators receive the edit, without the password.
    auto const sent = app.transport().take(peer);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, "db_client.action");
    EXPECT_EQ(sent[0].payload.find("kept in memory"), std::string::npos);

    // Saved to this copy's log, without the password.
    std::string const saved = testing::folder_bytes(folder);
    EXPECT_NE(saved.find("Local file"), std::string::npos);
    EXPECT_EQ(saved.find("kept in memory"), std::string::npos);

    ASSERT_TRUE(workspace.harness().invoke("db.connection.remove:" + added.id.to_text()));
    workspace.settle();
    EXPECT_TRUE(app.session().connections().empty());
    EXPECT_NE(workspace.drawn_text().find("No connection yet"), std::string::npos);
}

TEST(SharedConnections, ADatabaseFileFromTheCommandLineIsAddedOnceAndSelected)
{
    auto const folder = std::filesystem::path(::testing::TempDir()) / "opened_files";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "data");
    // The temporary stream creates the file empty and closes it at the end of the statement.
    std::ofstream(folder / "data" / "shop.db").flush(); // an empty file is an empty database
    Workspace workspace(empty_start(testing::document_in(folder / "workspace")));
    DbClientApp& app = workspace.app();

    // A missing file fails with a message, and no file is created for it.
    app.open_database_file(folder / "data" / "missing.db");
    EXPECT_EQ(app.session().status().kind, SessionStatus::Kind::Failed);
    EXPECT_NE(app.session().status().text.find("no such database file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / "missing.db")) << "nothing is created";

    app.open_database_file(folder / "data" / "shop.db");
    workspace.settle();
    ASSERT_EQ(app.session().connections().size(), 1u);
    EXPECT_EQ(app.session().connections()[0].name, "shop.db");
    EXPECT_TRUE(app.session().connected());

    // The same file by another path selects the saved connection instead of adding a second.
    SavedConnection other = new_saved_connection(Engine::Sqlite);
    other.name = "Other";
    other.file_path = (folder / "data" / "other.db").string();
    std::ofstream(other.file_path).flush();
    app.add_connection(other);
    workspace.settle();
    ASSERT_EQ(app.session().connections().size(), 2u);
    // The path through ".." names the same shop.db, so the saved connection is selected instead of
    // a third one being added.
    app.open_database_file(folder / "data" / ".." / "data" / "shop.db");
    workspace.settle();
    EXPECT_EQ(app.session().connections().size(), 2u);
    EXPECT_EQ(app.session().connections()[app.session().active_index()].name, "shop.db");
}

TEST(SharedConnections, AnotherCopyOnTheFolderShowsTheConnectionAndTheTextButNoPassword)
{
    auto const folder = std::filesystem::path(::testing::TempDir()) / "another_copy";
    // Writer and reader are two copies on the same folder. The reader learns of the writer's
    // changes only when it settles.
    Workspace writer(empty_start(testing::document_in(folder)));
    Workspace reader(empty_start(testing::another_copy_in(folder)));

    SavedConnection added = new_saved_connection(Engine::Sqlite);
    added.name = "Shared file";
    added.file_path = (folder / "shared.sqlite").string();
    added.password = "only here";
    writer.app().add_connection(added);
    writer.settle();
    writer.app().replace_sql("SELECT 1");
    writer.settle();

    // The launcher's watch asks the reader for a frame; the harness runs one.
    reader.settle();
    ASSERT_EQ(reader.app().session().connections().size(), 1u);
    EXPECT_EQ(reader.app().session().connections()[0].name, "Shared file");
    EXPECT_FALSE(reader.app().session().has_password(added.id));
    EXPECT_EQ(reader.app().editor().text(), "SELECT 1");

    // Each types at its own end of the text; both end with both insertions.
    reader.harness().click(reader.app().rects().editor.center());
    reader.harness().key(vesk_ui::Key::End, { .control = true });
    reader.harness().type(" -- reader");
    writer.harness().click(writer.app().rects().editor.center());
    writer.harness().key(vesk_ui::Key::Home, { .control = true });
    writer.harness().type("/* writer */ ");
    writer.settle();
    reader.settle();
    writer.settle();
    EXPECT_EQ(writer.app().editor().text(), reader.app().editor().text());
    EXPECT_EQ(writer.app().editor().text(), "/* writer */ SELECT 1 -- reader");
    // The password given on the writer's side is never written into the shared folder.
    EXPECT_EQ(testing::folder_bytes(folder).find("only here"), std::string::npos);
}

TEST(SharedConnections, CopiesThatMadeTheirOwnSharedTextEndEditingOneText)
{
    auto const folder = std::filesystem::path(::testing::TempDir()) / "started_apart";
    // Started apart, each makes the shared text before it sees the other's.
    Workspace first(empty_start(testing::document_in(folder / "first")));
    Workspace second(empty_start(testing::document_in(folder / "second")));
    first.app().replace_sql("SELECT 'first'");
    second.app().replace_sql("SELECT 'second'");
    first.settle();
    second.settle();
    // The logs are copied both ways, the second direction skipping names already there, so each
    // folder ends up holding both copies' logs. After settling, both show one text.
    for (auto const& entry : std::filesystem::directory_iterator(folder / "second"))
        std::filesystem::copy_file(entry.path(), folder / "first" / entry.path().filename());
    for (auto const& entry : std::filesystem::directory_iterator(folder / "first"))
        std::filesystem::copy_file(entry.path(), folder / "second" / entry.path().filename(),
            std::filesystem::copy_options::skip_existing);
    first.settle();
    second.settle();
    EXPECT_EQ(first.app().editor().text(), second.app().editor().text());

    // From then on an edit in either copy reaches the other through the text they share.
    first.app().replace_sql(first.app().editor().text() + ";");
    // Only the first copy's own log is copied over, overwriting the older one, and that is enough
    // for the second copy to see the added ";".
    std::filesystem::copy_file(first.app().document().folder->own_log(),
        folder / "second" / first.app().document().folder->own_log().filename(),
        std::filesystem::copy_options::overwrite_existing);
    second.settle();
    EXPECT_EQ(second.app().editor().text(), first.app().editor().text());
    EXPECT_EQ(second.app().editor().text().back(), ';');
}

TEST(SharedConnections, RemovingAConnectionTheDocumentNeverHeldIsNotHandled)
{
    Workspace workspace(empty_start());
    DbClientApp& app = workspace.app();
    SavedConnection elsewhere = new_saved_connection(Engine::Sqlite);
    // An id the document never held is not handled, and nothing changes: there are still no
    // connections and the status stays Idle.
    EXPECT_FALSE(workspace.harness().invoke("db.connection.remove:" + elsewhere.id.to_text()));
    workspace.settle();
    EXPECT_TRUE(app.session().connections().empty());
    EXPECT_EQ(app.session().status().kind, SessionStatus::Kind::Idle);
}

} // namespace
} // namespace db_client::app

namespace db_client::app {
namespace {

TEST(QueryEditor, TypedTextIsTheSharedTextAndRunsWithControlEnter)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    app.replace_sql("");
    workspace.harness().click(app.rects().editor.center());
    // Each typed character is written straight into the document's editor text, and no document
    // transaction is left open afterwards.
    workspace.harness().type("SELECT 7 AS n");
    EXPECT_EQ(read_editor_sql(app.document().doc), "SELECT 7 AS n");
    EXPECT_FALSE(app.document().doc.has_open_transaction());
    // Control+Enter runs exactly the typed text, which returns one row.
    workspace.harness().key(vesk_ui::Key::Enter, { .control = true });
    app.session().wait_for_replies();
    EXPECT_EQ(app.session().history().back().sql, "SELECT 7 AS n");
    EXPECT_EQ(app.session().current_result()->rows.size(), 1u);
}

} // namespace
} // namespace db_client::app

namespace db_client::app {
namespace {

TEST(ConnectionDialog, IsModalAndSavesIntoTheSampleWorkspaceLocally)
{
    Workspace workspace = Workspace::standard();
    DbClientApp& app = workspace.app();
    // A Control chord with no letter attached opens nothing.
    workspace.harness().key(vesk_ui::Key::Character, { .control = true });
    EXPECT_FALSE(app.connection_dialog().is_open()); // a key without its letter opens nothing
    ASSERT_TRUE(workspace.harness().invoke("db.new-connection"));
    workspace.settle();
    ASSERT_TRUE(app.connection_dialog().is_open());
    EXPECT_NE(workspace.drawn_text().find("\nNew connection\n"), std::string::npos); // the card's title
    EXPECT_EQ(workspace.harness().access_tree().children.at(0).label, "New database connection");
    // Only the dialog's own ids count while it is open, and all of them do.
    EXPECT_FALSE(workspace.harness().invoke("db.query.run"));
    EXPECT_TRUE(workspace.harness().invoke("db.modal.nothing-like-this"));
    EXPECT_NE(vesk_ui::find_access_node(workspace.harness().access_tree(), "db.modal.save"), nullptr);

    auto const file = std::filesystem::path(::testing::TempDir()) / "dialog_saved.sqlite";
    std::filesystem::remove(file);
    app.connection_dialog().set_engine(Engine::Sqlite);
    // The file path field is filled with a SetText action on the field's own id.
    ASSERT_TRUE(workspace.harness().invoke("db.modal.field:file-path", { vesk_ui::ActionKind::SetText, file.string() }));
    app.connection_dialog().save();
    workspace.settle();
    EXPECT_FALSE(app.connection_dialog().is_open());
    ASSERT_EQ(app.session().connections().size(), 4u);
    // The new connection is the fourth one, at index 3; it becomes active and connects. The
    // document's connection list stays empty because the sample workspace keeps it local.
    EXPECT_EQ(app.session().active_index(), 3u);
    EXPECT_TRUE(app.session().connected());
    EXPECT_TRUE(read_connections(app.document().doc).empty()); // the sample workspace keeps it local
}

} // namespace
} // namespace db_client::app
