// Requests sent with no file-chooser portal on the session bus (none at all, or one started by
// dbus-run-session that has no portal): Qt's own dialog is shown over the window and answers.
#include <QLineEdit>
#include <QWindow>
#include <filesystem>

#include "save_request_fixture.hpp"

namespace vesk_ui::portal {

namespace {

class SaveDialog : public SaveRequestTest {
protected:
    QFileDialog& wait_for_dialog()
    {
        QFileDialog* dialog = pump_until(shown_qt_dialog);
        if (dialog == nullptr)
            throw std::runtime_error("no save dialog appeared");
        return *dialog;
    }
};

TEST_F(SaveDialog, ShowsTheRequestOverTheWindowAndAnswersThePickedPath)
{
    auto receiver = send();
    QFileDialog& dialog = wait_for_dialog();
    EXPECT_EQ(dialog.windowTitle(), "Export query results");
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Export CSV");
    EXPECT_EQ(dialog.nameFilters(), QStringList { "CSV (comma-separated values) (*.csv)" });
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_NE(dialog.windowHandle()->transientParent(), nullptr);
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_TRUE(dialog.selectedFiles().front().endsWith("/query-results.csv"));
    EXPECT_EQ(receiver.try_receive(), PickOutcome(NothingYet {}));

    // As a person would: go to a folder, type a name, accept.
    auto const folder = std::filesystem::temp_directory_path();
    std::string const path = (folder / "vesk-save-dialog-test.csv").string();
    dialog.setDirectory(QString::fromStdString(folder.string()));
    auto* name_field = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name_field, nullptr);
    name_field->setText("vesk-save-dialog-test.csv");
    static_cast<QDialog&>(dialog).accept();
    EXPECT_EQ(wait_for_answer(receiver, std::chrono::seconds(10)), PickOutcome(Picked { path }));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveDialog, RejectingTheDialogAnswersCancelled)
{
    auto receiver = send();
    wait_for_dialog().reject();
    EXPECT_EQ(wait_for_answer(receiver, std::chrono::seconds(10)), PickOutcome(Cancelled {}));
}

TEST_F(SaveDialog, DroppingTheReceiverClosesTheDialog)
{
    {
        auto receiver = send();
        wait_for_dialog();
    }
    bool const closed = pump_until([] { return shown_qt_dialog() == nullptr; });
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace vesk_ui::portal
