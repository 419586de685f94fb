/*
 * Drives the command palette of a real workspace window with the keys a person would press, then
 * checks the palette's stage and notice along with the session's state. Each test opens the
 * palette (Control+K, or Control+Shift+P), types a search, moves to a row and presses Enter. Verbs
 * that reach the database finish on later frames, so wait_for_answer runs frames while the palette
 * is Waiting. The fixture helpers depend on order: search opens the palette before run_titled
 * picks a row, and answer_value only fits a stage that is prompting for text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "document_reads.hpp"
#include "sample_database.hpp"
#include "temp_folder.hpp"
#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;
using vesk_ui::Key;
using vesk_ui::palette::Notice;
using vesk_ui::palette::PaletteRow;
using vesk_ui::palette::Stage;

/// Counts far enough to run for a long while, until it is interrupted.
constexpr std::string_view LONG_QUERY = "WITH RECURSIVE counter(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM counter "
                                        "WHERE n < 1000000000) SELECT count(*) FROM counter";

/// The command palette of a real workspace window, driven with the keys a person presses.
class PaletteTest : public ::testing::Test {
protected:
    // The default argument gives every test the standard workspace, while a derived fixture can
    // hand in a differently built one that is moved into the member.
    PaletteTest(Workspace workspace = Workspace::standard()) : m_workspace(std::move(workspace)) { }

    DbClientApp& app() { return m_workspace.app(); }
    vesk_ui::testing::Harness& harness() { return m_workspace.harness(); }
    vesk_ui::palette::CommandPalette const& palette() { return app().palette(); }

    /// Control+K, then the query.
    void search(std::string_view query)
    {
        // As with any gtest assertion in a void helper, a failed ASSERT returns only from this
        // helper, and the calling test carries on.
        harness().key('k', { .control = true });
        ASSERT_TRUE(palette().is_open());
        harness().type(query);
    }

    /// Moves to the first row with this title and presses Enter.
    void run_titled(std::string_view title)
    {
        auto const& rows = palette().rows();
        auto const found = std::ranges::find(rows, title, &PaletteRow::title);
        ASSERT_NE(found, rows.end()) << "no row titled " << title;
        // This is the row's index: if the title is the third row, target is 2, and with the
        // selection at 0 Down is pressed twice. The loop only ever moves the selection downward.
        auto const target = std::size_t(found - rows.begin());
        while (palette().selected_row() < target)
            harness().key(Key::Down);
        harness().key(Key::Enter);
    }

    /// Replaces the text the palette offers and presses Enter.
    void answer_value(std::string_view text)
    {
        // Control+A selects the text the palette offers, such as the "SELECT …" placeholder, so
        // that the typed text replaces it rather than being added to it.
        harness().key('a', { .control = true });
        harness().type(text);
        harness().key(Key::Enter);
    }

    /// Lets frames run until the palette has its answer.
    void wait_for_answer()
    {
        // The wait is bounded at 1000 turns of 10 ms, about ten seconds; if the palette is still
        // Waiting after that, the assertion fails.
        for (int turn = 0; turn < 1000 && palette().stage() == Stage::Waiting; ++turn)
            harness().idle_for(std::chrono::milliseconds(10));
        ASSERT_NE(palette().stage(), Stage::Waiting);
    }

    Workspace m_workspace;
};

TEST_F(PaletteTest, AColumnFoundByNameBrowsesItsTableOnTheDataTab)
{
    // The test starts on the Query tab, so ending on the Data tab shows that the verb switched
    // tabs.
    ASSERT_EQ(app().session().results_tab(), ResultsTab::Query);
    search("duration_ms");
    ASSERT_FALSE(palette().rows().empty());
    // A column row's subtitle names its schema.table and its type.
    EXPECT_EQ(palette().rows()[0].subtitle, "main.tracks · INTEGER");
    run_titled("duration_ms");
    // The browse does not finish in the frame where Enter is pressed; until frames run, the
    // palette stays Waiting.
    EXPECT_EQ(palette().stage(), Stage::Waiting);
    wait_for_answer();

    EXPECT_EQ(palette().notice(), (Notice { "Browse rows — done", Notice::Tone::Done }));
    EXPECT_EQ(app().session().results_tab(), ResultsTab::Data);
    EXPECT_EQ(app().session().selected_table(), (TableRef { "main", "tracks" }));
    ASSERT_TRUE(app().session().current_page());
    EXPECT_NE(std::ranges::find(app().session().current_page()->columns, "duration_ms"),
        app().session().current_page()->columns.end());
    // After the notice the palette is still open, and Escape is what closes it.
    harness().key(Key::Escape);
    EXPECT_FALSE(palette().is_open());
}

// name labels each case in test names and in failure output; sql is the text typed at the prompt.
struct RunCase {
    char const* name;
    char const* sql;
    /// Enter answers Yes, Escape No.
    Key answer;
};

// With this, gtest prints a case as its name rather than as raw bytes when a test fails.
void PrintTo(RunCase const& run, std::ostream* out) { *out << run.name; }

class PaletteRunSql : public PaletteTest, public ::testing::WithParamInterface<RunCase> { };

TEST_P(PaletteRunSql, AsksForTheSqlThenWhetherToRunIt)
{
    // The generation is recorded so the No answer can prove that no new result appeared.
    auto const generation = app().session().result_generation();
    search("run sql");
    run_titled("Run SQL");
    EXPECT_EQ(palette().prompt(), "SQL query");
    EXPECT_EQ(palette().field().text(), "SELECT …");
    answer_value(GetParam().sql);
    // Submitting the text does not run it; the palette moves to Confirming and waits for Yes or
    // No.
    ASSERT_EQ(palette().stage(), Stage::Confirming);
    EXPECT_FALSE(app().session().running()) << "nothing runs before the answer";
    harness().key(GetParam().answer);

    // When the answer is No, nothing is queued, nothing runs and the result generation stays where
    // it was.
    if (GetParam().answer == Key::Escape) {
        EXPECT_EQ(palette().notice(), (Notice { "Not run: Run SQL", Notice::Tone::Info }));
        EXPECT_FALSE(app().session().running());
        EXPECT_EQ(app().session().pending_replies(), 0u);
        EXPECT_EQ(app().session().result_generation(), generation);
        return;
    }
    wait_for_answer();
    EXPECT_EQ(palette().notice(), (Notice { "Run SQL — done", Notice::Tone::Done }));
    ASSERT_TRUE(app().session().current_result());
    EXPECT_EQ(app().session().current_result()->columns, std::vector<std::string> { "answer" });
    harness().key(Key::Escape);
    // A frame has to run after the palette closes before drawn_text holds the grid's new result.
    harness().run_frame();
    EXPECT_NE(m_workspace.drawn_text().find("answer"), std::string::npos) << "the grid shows the new result";
}

// Yes runs a harmless SELECT and No declines a DELETE, so the sample data is never changed. The
// lambda turns each case's name into the instance's suffix, as in
// Answers/PaletteRunSql.AsksForTheSqlThenWhetherToRunIt/Yes.
INSTANTIATE_TEST_SUITE_P(Answers, PaletteRunSql,
    ::testing::Values(RunCase { "Yes", "SELECT 42 AS answer", Key::Enter },
        RunCase { "No", "DELETE FROM albums", Key::Escape }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(PaletteTest, EscapeCancelsALongQuery)
{
    search("run sql");
    run_titled("Run SQL");
    answer_value(LONG_QUERY);
    // answer_value's Enter submits the SQL, and this second Enter answers Yes at the Confirming
    // stage.
    harness().key(Key::Enter);
    ASSERT_EQ(palette().stage(), Stage::Waiting);
    ASSERT_TRUE(app().session().running());
    // Until the worker has started the statement there is nothing to cancel yet; the palette
    // keeps waiting, and a person presses Escape again.
    for (int turn = 0; turn < 500 && palette().stage() == Stage::Waiting; ++turn) {
        harness().idle_for(std::chrono::milliseconds(10));
        harness().key(Key::Escape);
    }
    // After the loop, the palette no longer tracks the work, but the session may still be
    // stopping. Waiting for replies and then running a frame applies the stop, and only then does
    // the status read "Stopped after ".
    EXPECT_EQ(palette().notice(), (Notice { "Cancellation requested for this query", Notice::Tone::Info }));
    EXPECT_FALSE(app().in_flight());
    app().session().wait_for_replies();
    harness().run_frame();
    EXPECT_FALSE(app().session().running());
    EXPECT_TRUE(app().session().status().text.starts_with("Stopped after ")) << app().session().status().text;
}

TEST_F(PaletteTest, CommitAndRollbackDoWhatTheySay)
{
    for (char const* verb : { "commit", "rollback" }) {
        // Each verb needs an open transaction of its own, so BEGIN runs at the start of every
        // turn, and waiting for its reply makes the state Open before the palette is used.
        app().run_sql("BEGIN");
        app().session().wait_for_replies();
        ASSERT_EQ(app().session().transaction(), TransactionState::Open);
        search(verb);
        ASSERT_FALSE(palette().rows().empty());
        std::string const title = palette().rows()[0].title;
        EXPECT_EQ(title, std::string(verb) == "commit" ? "Commit transaction" : "Roll back transaction");
        harness().key(Key::Enter);
        // The test accepts either behavior: the verb may ask for confirmation or run at once.
        if (palette().stage() == Stage::Confirming)
            harness().key(Key::Enter);
        wait_for_answer();
        // The last history entry shows the verb sent the plain statement.
        EXPECT_EQ(app().session().history().back().sql, std::string(verb) == "commit" ? "COMMIT" : "ROLLBACK");
        EXPECT_EQ(app().session().transaction(), TransactionState::None) << verb;
        harness().key(Key::Escape);
    }
}

TEST_F(PaletteTest, StopQueryStopsTheRunningQuery)
{
    app().replace_sql(std::string(LONG_QUERY));
    // Control+Enter runs the editor's SQL without the palette, so Stop query has to act on a query
    // the palette never started.
    harness().key(Key::Enter, { .control = true });
    ASSERT_TRUE(app().session().running());
    search("stop query");
    run_titled("Stop query");
    app().session().wait_for_replies();
    harness().run_frame();
    EXPECT_FALSE(app().session().running());
    EXPECT_TRUE(app().session().status().text.starts_with("Stopped after ")) << app().session().status().text;
}

TEST_F(PaletteTest, ExportCsvWritesTheResultWhereThePersonChose)
{
    vesk_ui::portal::PickScript script;
    // The script receives the export's file-pick request, and the test answers it with a path
    // inside a temporary folder.
    app().answer_exports_with(script);
    db_client::testing::TempFolder const folder;
    std::string const path = folder.file("albums.csv");

    search("export");
    run_titled("Export…");
    EXPECT_EQ(palette().stage(), Stage::Waiting);
    // wait_until_asked returns once the app has asked where to save, which makes it possible to
    // check the suggested file name.
    EXPECT_EQ(script.wait_until_asked().request.suggested_name(), "query-results.csv");
    script.answer(vesk_ui::portal::Picked { path });
    wait_for_answer();

    EXPECT_EQ(palette().notice(), (Notice { "Export… — done", Notice::Tone::Done }));
    EXPECT_EQ(app().session().status().text, "Exported 8 rows to " + path);
    // The file starts with a header row of quoted column names.
    EXPECT_TRUE(db_client::testing::read_file(path).starts_with("\"album\",\"artist\",\"rating\",\"release_date\""));
}

/// A workspace whose only connection is not connected: nothing can be run or exported.
Workspace unconnected()
{
    // The session is given a connection list but never opens it, so verbs that need a connection
    // or a result are unavailable.
    Session session;
    session.set_connections({ sample_connection() });
    return Workspace(std::make_unique<DbClientApp>(std::move(session), true));
}

class UnconnectedPaletteTest : public PaletteTest {
protected:
    // The unconnected workspace goes through the base constructor's parameter, so every helper
    // works unchanged.
    UnconnectedPaletteTest() : PaletteTest(unconnected()) { }
};

TEST_F(UnconnectedPaletteTest, AnUnavailableVerbShowsWhyAndDoesNotRun)
{
    struct Case {
        char const* title;
        char const* message;
    };
    for (Case const verb : { Case { "Run SQL", "Open a saved connection before running SQL" },
             Case { "Export…", "there is no query result to export" } }) {
        search(verb.title);
        run_titled(verb.title);
        // An unavailable verb leaves the palette in Searching, with no prompt and no wait, and
        // explains itself in a Failed notice.
        EXPECT_EQ(palette().stage(), Stage::Searching) << verb.title;
        EXPECT_EQ(palette().notice(), (Notice { verb.message, Notice::Tone::Failed })) << verb.title;
        EXPECT_FALSE(app().in_flight()) << verb.title;
        harness().key(Key::Escape);
    }
    // After both attempts the session is still idle, which confirms that neither verb reached it.
    EXPECT_FALSE(app().session().running());
    EXPECT_EQ(app().session().status().kind, SessionStatus::Kind::Idle);
}

TEST(PaletteSavedQueries, SavingTheCurrentQueryIsSharedAndSaved)
{
    db_client::testing::TempFolder const folder;
    // The document lives in a temporary folder, so the save can be checked in the bytes on disk.
    Workspace workspace(empty_start(testing::document_in(folder.path())));
    DbClientApp& app = workspace.app();
    // The added peer receives whatever the document shares; take(peer) later shows that exactly
    // one update went out.
    auto const peer = app.transport().add_peer();
    app.replace_sql("SELECT name FROM artists");
    workspace.settle();

    // Control+Shift+P opens the same palette as Control+K.
    workspace.harness().key('p', { .shift = true, .control = true });
    workspace.harness().type("save current");
    auto const& rows = app.palette().rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].title, "Save current query");
    workspace.harness().key(Key::Enter);
    EXPECT_EQ(app.palette().prompt(), "Query name");
    workspace.harness().key('a', { .control = true });
    workspace.harness().type("Artist names");
    workspace.harness().key(Key::Enter);

    EXPECT_EQ(app.palette().notice(), (Notice { "Save current query — done", Notice::Tone::Done }));
    auto const saved = read_saved_queries(app.document().doc);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Artist names");
    EXPECT_EQ(saved[0].sql, "SELECT name FROM artists");
    EXPECT_EQ(app.transport().take(peer).size(), 1u);
    EXPECT_NE(testing::folder_bytes(folder.path()).find("Artist names"), std::string::npos);
}

TEST(PaletteSavedQueries, AResultsOtherVerbsAreListedAndADestructiveOneAsksFirst)
{
    db_client::testing::TempFolder const folder;
    Workspace workspace(empty_start(testing::document_in(folder.path())));
    DbClientApp& app = workspace.app();
    vesk_ui::testing::Harness& harness = workspace.harness();
    app.replace_sql("SELECT name FROM artists");
    workspace.settle();
    harness.key('k', { .control = true });
    harness.type("save current");
    harness.key(Key::Enter);
    harness.key('a', { .control = true });
    harness.type("Artist names");
    harness.key(Key::Enter);
    ASSERT_EQ(read_saved_queries(app.document().doc).size(), 1u);
    // A frame runs after the save before the palette is searched again.
    harness.run_frame();

    // The palette is still open, so Control+A selects its field and the new search replaces the
    // old text. The lowercase "artist names" still has to match the saved title.
    harness.key('a', { .control = true });
    harness.type("artist names");
    auto const& rows = app.palette().rows();
    auto const hit = std::ranges::find(rows, "Artist names", &PaletteRow::title);
    ASSERT_NE(hit, rows.end());
    while (app.palette().selected_row() < std::size_t(hit - rows.begin()))
        harness.key(Key::Down);
    harness.key(Key::Right); // at the end of the query: the result's verbs
    ASSERT_EQ(app.palette().stage(), Stage::ChoosingVerb);
    std::vector<std::string> titles;
    for (auto const& row : app.palette().rows())
        titles.push_back(row.title);
    EXPECT_EQ(titles, (std::vector<std::string> { "Run saved query", "Remove saved query" }));
    harness.key(Key::Escape);
    EXPECT_EQ(app.palette().stage(), Stage::Searching);

    // Tab, Down and Enter are expected to reach Remove saved query, the second verb listed above.
    // Until that choice is confirmed, the document still holds the query.
    harness.key(Key::Tab);
    harness.key(Key::Down);
    harness.key(Key::Enter);
    ASSERT_EQ(app.palette().stage(), Stage::Confirming);
    EXPECT_EQ(read_saved_queries(app.document().doc).size(), 1u);
    harness.key(Key::Enter);
    EXPECT_TRUE(read_saved_queries(app.document().doc).empty());
    EXPECT_EQ(app.palette().notice(), (Notice { "Remove saved query — done", Notice::Tone::Done }));
}

} // namespace
} // namespace db_client::app
