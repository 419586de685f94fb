// The export as a person runs it: the real save-file request, answered in Qt's own dialog (the
// test runs with no session bus, so there is no portal), then the file on disk.
#include "result_export.hpp"

#include <gtest/gtest.h>

#include "temp_folder.hpp"
#include "vesk_ui/empty_state.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace db_client {
namespace {

using Kind = SessionStatus::Kind;

class CsvExportDialog : public ::testing::Test {
protected:
    CsvExportDialog()
        : m_harness(std::make_unique<vesk_ui::EmptyState>("Results", "", "Export…", "test.export"))
    {
        m_harness.run_frame();
        QueryResult result;
        result.returns_rows = true;
        result.columns = { "id", "note" };
        result.rows = { { std::int64_t { 1 }, std::string("a,b") }, { std::int64_t { 2 }, std::string("@x") } };
        auto started = m_export.start(result, Engine::Sqlite, result_export_request());
        EXPECT_TRUE(started) << started.error();
        EXPECT_EQ(m_harness.wait_for_save_dialog(), "Export query results");
        EXPECT_EQ(m_export.advance(), std::nullopt);
    }

    /// Runs the event loop between polls, as the window does between frames.
    SessionStatus finish()
    {
        for (int turn = 0; turn < 500; ++turn) {
            if (auto status = m_export.advance())
                return *status;
            m_harness.idle_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the export never moved on";
        return {};
    }

    testing::TempFolder m_folder;
    vesk_ui::testing::Harness m_harness;
    ResultExport m_export;
};

TEST_F(CsvExportDialog, ChosenPathGetsTheFile)
{
    std::string const path = m_folder.file("results.csv");
    ASSERT_TRUE(m_harness.accept_save_dialog(path));
    EXPECT_EQ(finish(), (SessionStatus { Kind::Done, "Exported 2 rows to " + path, SessionStatus::Source::Export }));
    EXPECT_EQ(testing::read_file(path), "\"id\",\"note\"\n1,\"a,b\"\n2,\"'@x\"\n");
}

TEST_F(CsvExportDialog, CancelledDialogWritesNothing)
{
    ASSERT_TRUE(m_harness.cancel_save_dialog());
    EXPECT_EQ(finish(), (SessionStatus { Kind::Idle, "" }));
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.path()));
}

} // namespace
} // namespace db_client
