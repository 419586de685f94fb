/*
 * Tests ResultExport, which exports a query result in stages. start validates the result and opens
 * a save dialog on its own thread; here a PickScript decides the dialog's answers. advance is
 * polled until the answer moves the export on, and answer_replace settles a destination that
 * already exists. Each test checks the SessionStatus at every step, the exact bytes written, and
 * that is_waiting ends so that a later start is accepted.
 */
#include "result_export.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "temp_folder.hpp"

namespace db_client {
namespace {

namespace portal = vesk_ui::portal;
using Kind = SessionStatus::Kind;
using Source = SessionStatus::Source;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Two rows chosen to hit the export's edge cases: a negative integer, a text that a spreadsheet
// would read as a formula, and a NULL.
QueryResult two_rows()
{
    QueryResult result;
    result.returns_rows = true;
    result.columns = { "name", "total" };
    result.rows = { { std::string("Ann"), std::int64_t { -3 } }, { std::string("=1+1"), NullCell {} } };
    return result;
}

/// Polls the way the workspace does, until the export moves on (the dialog's thread answers
/// on its own time).
std::optional<SessionStatus> advance_until_moved(ResultExport& export_state)
{
    // Bounds the wait at ten seconds so that a dialog thread that never answers fails the test
    // instead of hanging it; the 1 ms sleep keeps the loop from spinning.
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        // advance returns nothing while the dialog has not answered; the first status it returns
        // ends the wait.
        if (auto status = export_state.advance())
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

class ResultExportTest : public ::testing::Test {
protected:
    /// Starts an export of `result` whose dialog answers what the test tells `m_script`.
    void start(QueryResult const& result)
    {
        // Scripting the request with m_script means the dialog's answers come from the test, which
        // gives them whenever it chooses.
        auto started = m_export.start(result, Engine::Sqlite, result_export_request().scripted(m_script));
        ASSERT_TRUE(started) << started.error();
        // A successful start reports Working with the dialog prompt and leaves the export waiting;
        // every test that calls start relies on this state.
        EXPECT_EQ(*started, (SessionStatus { Kind::Working, "Choose where to save the export…" }));
        EXPECT_TRUE(m_export.is_waiting());
    }

    SessionStatus finish()
    {
        // A missing status records a failure but still hands the caller a default-constructed
        // SessionStatus to compare.
        auto const status = advance_until_moved(m_export);
        EXPECT_TRUE(status.has_value()) << "the export never moved on";
        EXPECT_FALSE(m_export.is_waiting());
        return status.value_or(SessionStatus {});
    }

    // Members are destroyed in reverse order, so m_export goes before the script it asked and the
    // folder it wrote into.
    TempFolder m_folder;
    portal::PickScript m_script;
    ResultExport m_export;
};

TEST_F(ResultExportTest, AsksForACsvDestinationOnItsOwnThread)
{
    start(two_rows());
    // Blocks until the export's thread has asked the script, then returns the request and the name
    // of the thread that asked.
    auto const asked = m_script.wait_until_asked();
    EXPECT_EQ(asked.request.title(), "Export query results");
    EXPECT_EQ(asked.request.accept_label(), "Export");
    EXPECT_EQ(asked.request.suggested_name(), "query-results.csv");
    EXPECT_EQ(asked.request.filters(),
        (std::vector { portal::FileFilter("CSV (comma-separated values)").glob("*.csv"),
            portal::FileFilter("TSV (tab-separated values)").glob("*.tsv"),
            portal::FileFilter("JSON (an array of objects)").glob("*.json"),
            portal::FileFilter("SQL INSERT statements").glob("*.sql") }));
    EXPECT_EQ(asked.request.thread_name(), "db-client-export");
    // Linux keeps the first 15 bytes of a thread's name.
    EXPECT_EQ(asked.thread_name, "db-client-expor");
}

TEST_F(ResultExportTest, PickedPathGetsTheRowsCopiedAtTheStart)
{
    std::string const path = m_folder.file("a.csv");
    {
        // The result dies before the dialog answers, so the rows written must be the copy that
        // start took, not a reference to this local.
        QueryResult const result = two_rows();
        start(result);
    }
    // Until the script answers, advance has nothing to report.
    EXPECT_EQ(m_export.advance(), std::nullopt);
    m_script.answer(portal::Picked { path });
    EXPECT_EQ(finish(), (SessionStatus { Kind::Done, "Exported 2 rows to " + path, Source::Export }));
    // The headers and texts are quoted and the integer is bare. The formula-like text gains a
    // leading apostrophe, and NULL is an empty unquoted field.
    EXPECT_EQ(read_file(path), "\"name\",\"total\"\n\"Ann\",-3\n\"'=1+1\",\n");
    // Once the export is done, advance has nothing more to report.
    EXPECT_EQ(m_export.advance(), std::nullopt);
}

TEST_F(ResultExportTest, TheNamesExtensionChoosesTheFormat)
{
    struct Case {
        std::string name;
        std::string content;
    };
    // The picked name's extension alone chooses the format, case-insensitively (.JSON), and an
    // unknown extension (.txt) gives CSV. In the SQL case the table name is taken from the file's
    // stem, my rows, and quoted with backticks for MySQL.
    for (Case const& expected : { Case { "rows.JSON", "[\n{\"name\":\"Ann\",\"total\":-3},\n{\"name\":\"=1+1\",\"total\":null}\n]\n" },
             Case { "my rows.sql",
                 "INSERT INTO `my rows` (`name`, `total`) VALUES ('Ann', -3);\n"
                 "INSERT INTO `my rows` (`name`, `total`) VALUES ('=1+1', NULL);\n" },
             Case { "rows.tsv", "\"name\"\t\"total\"\n\"Ann\"\t-3\n\"'=1+1\"\t\n" },
             Case { "rows.txt", "\"name\",\"total\"\n\"Ann\",-3\n\"'=1+1\",\n" } }) {
        portal::PickScript script;
        // Each round starts a new export on the same member, which works only because finish left
        // the previous one no longer waiting.
        ASSERT_TRUE(m_export.start(two_rows(), Engine::Mysql, result_export_request().scripted(script)));
        std::string const path = m_folder.file(expected.name);
        script.answer(portal::Picked { path });
        EXPECT_EQ(finish(), (SessionStatus { Kind::Done, "Exported 2 rows to " + path, Source::Export }));
        EXPECT_EQ(read_file(path), expected.content) << expected.name;
    }
}

TEST_F(ResultExportTest, SecondExportIsRefusedWhileTheFirstWaits)
{
    start(two_rows());
    portal::PickScript second;
    // A second start, even with another script, is refused while the first dialog is open, and the
    // first export keeps waiting.
    auto const refused = m_export.start(two_rows(), Engine::Sqlite, result_export_request().scripted(second));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "an export destination is already being selected");
    EXPECT_TRUE(m_export.is_waiting());

    m_script.answer(portal::Cancelled {});
    finish();
    // Once the first export has ended, the same second script is accepted.
    EXPECT_TRUE(m_export.start(two_rows(), Engine::Sqlite, result_export_request().scripted(second)));
}

TEST_F(ResultExportTest, ResultWithoutRowsIsRefused)
{
    // A result carrying only an affected-row count, with returns_rows left false, is refused
    // before any dialog opens.
    QueryResult effect;
    effect.affected = 3;
    auto const refused = m_export.start(effect, Engine::Sqlite, result_export_request().scripted(m_script));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "only row-returning query results can be exported as CSV");
    EXPECT_FALSE(m_export.is_waiting());
}

TEST_F(ResultExportTest, ATakenNameIsReplacedOnlyWhenTheAnswerSaysSo)
{
    std::string const path = m_folder.file("taken.csv");
    write_file(path, "precious,data\n");
    // Runs twice against the same taken file: first declining to replace it, then accepting, each
    // time after a fresh start.
    for (bool const replace : { false, true }) {
        start(two_rows());
        m_script.answer(portal::Picked { path });
        // Picking an existing file writes nothing yet; the export reports a Working question and
        // waits for answer_replace.
        EXPECT_EQ(advance_until_moved(m_export), (SessionStatus { Kind::Working, "Replace " + path + "?" }));
        // Nothing is written while the question waits, and no second export starts.
        EXPECT_TRUE(m_export.is_waiting());
        EXPECT_EQ(m_export.taken_path(), path);
        EXPECT_EQ(read_file(path), "precious,data\n");
        // Even an unscripted start is refused while the replace question is open.
        EXPECT_FALSE(m_export.start(two_rows(), Engine::Sqlite, result_export_request()));
        auto const answered = m_export.answer_replace(replace);
        EXPECT_FALSE(m_export.is_waiting());
        if (!replace) {
            // Declining goes back to Idle with an empty message and leaves the file untouched.
            EXPECT_EQ(answered, (SessionStatus { Kind::Idle, "" }));
            EXPECT_EQ(read_file(path), "precious,data\n");
            continue;
        }
        EXPECT_EQ(answered, (SessionStatus { Kind::Done, "Exported 2 rows to " + path, Source::Export }));
        EXPECT_EQ(read_file(path), "\"name\",\"total\"\n\"Ann\",-3\n\"'=1+1\",\n");
    }
    // With no question pending, answer_replace returns nothing.
    EXPECT_EQ(m_export.answer_replace(true), std::nullopt);
    // The folder holds only taken.csv, so neither answer left any other file in it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()), {}), 1);
}

TEST_F(ResultExportTest, AFailureIsAnExportFailureAndACutResultSaysSo)
{
    QueryResult cut = two_rows();
    // Marking the result truncated changes only the success message, which the retry checks.
    cut.truncated = true;
    start(cut);
    // A path under a folder that does not exist makes the write fail; the status carries the
    // system's error text and the Export source.
    m_script.answer(portal::Picked { m_folder.file("missing/a.csv") });
    EXPECT_EQ(finish(), (SessionStatus { Kind::Failed, "Export failed: No such file or directory", Source::Export }));

    portal::PickScript retry;
    ASSERT_TRUE(m_export.start(cut, Engine::Sqlite, result_export_request().scripted(retry)));
    std::string const path = m_folder.file("a.csv");
    retry.answer(portal::Picked { path });
    EXPECT_EQ(finish(),
        (SessionStatus { Kind::Done, "Exported the first 2 rows to " + path + " (the result was cut at its limit)",
            Source::Export }));
}

TEST_F(ResultExportTest, AValueHeldOnlyInPartIsRefusedBeforeTheDialog)
{
    QueryResult result = two_rows();
    // A binary cell one byte over TEXT_VALUE_LIMIT holds only part of its value, so start refuses
    // before opening the dialog. The error counts rows from 1, so index 1 is row 2, and states the
    // limit as 16384 bytes.
    result.rows[1][0] = make_binary_cell(std::string(TEXT_VALUE_LIMIT + 1, 'b'));
    auto const refused = m_export.start(result, Engine::Sqlite, result_export_request().scripted(m_script));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
        "can't export the values exactly: row 2, column \"name\" holds only the first 16384 bytes of its value");
    EXPECT_FALSE(m_export.is_waiting());
}

// One way the dialog can end without a destination, and the status that must follow it.
struct EndCase {
    std::string_view name;
    std::optional<portal::PickAnswer> answer; // nothing: the dialog goes away without one
    SessionStatus status;
};

class ResultExportEnd : public ResultExportTest, public ::testing::WithParamInterface<EndCase> { };

TEST_P(ResultExportEnd, EndsWithItsStatusAndWritesNothing)
{
    start(two_rows());
    // With no answer, the script is closed instead, so the dialog goes away without replying.
    if (GetParam().answer)
        m_script.answer(*GetParam().answer);
    else
        m_script.close();
    EXPECT_EQ(finish(), GetParam().status);
    // None of these endings may create a file.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.path()));
    // Retrying works: nothing of the ended export is left.
    portal::PickScript retry;
    EXPECT_TRUE(m_export.start(two_rows(), Engine::Sqlite, result_export_request().scripted(retry)));
}

// Cancelling returns quietly to Idle, while a dialog failure or an unexpected close is reported as
// a Failed export; each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Answers, ResultExportEnd,
    ::testing::Values(EndCase { "cancelled_returns_to_ready", portal::Cancelled {}, { Kind::Idle, "" } },
        EndCase { "dialog_failed", portal::Failed { "no screen" },
            { Kind::Failed, "Couldn't open the save dialog: no screen", Source::Export } },
        EndCase { "dialog_closed", std::nullopt,
            { Kind::Failed, "the save dialog closed unexpectedly", Source::Export } }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client
