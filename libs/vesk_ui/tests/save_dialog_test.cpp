// Requests sent with no file-chooser portal on the session bus (none at all, or one started by
// dbus-run-session that has no portal): Qt's own dialog is shown over the window and answers.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "probe_widgets.hpp"
#include "vesk_ui/portal/pick_request.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui::portal {

void PrintTo(Picked const& picked, std::ostream* out)
{
    *out << picked.path;
}

namespace {

/// Runs the event loop until `ready` gives a value or ten seconds pass.
template <class F> auto pump_until(F ready) -> decltype(ready())
{
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto value = ready();
        if (value || std::chrono::steady_clock::now() > give_up)
            return value;
    }
}

QFileDialog* open_dialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

class SaveDialog : public ::testing::Test {
protected:
    SaveDialog()
        : m_harness(std::make_unique<probe::Row>(&m_log))
    {
        m_harness.run_frame();
    }

    PickReceiver send()
    {
        return PickRequest::save("Export query results", "Export CSV", "query-results.csv")
            .filter(FileFilter("CSV (comma-separated values)").glob("*.csv"))
            .thread_name("vesk-test-save")
            .send();
    }

    QFileDialog& wait_for_dialog()
    {
        QFileDialog* dialog = pump_until(open_dialog);
        if (dialog == nullptr)
            throw std::runtime_error("no save dialog appeared");
        return *dialog;
    }

    PickOutcome wait_for_answer(PickReceiver& receiver)
    {
        std::optional<PickOutcome> outcome = pump_until([&]() -> std::optional<PickOutcome> {
            auto polled = receiver.try_receive();
            if (std::holds_alternative<NothingYet>(polled))
                return std::nullopt;
            return polled;
        });
        return outcome.value_or(NothingYet {});
    }

    std::vector<std::string> m_log;
    testing::Harness m_harness;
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
    EXPECT_EQ(wait_for_answer(receiver), PickOutcome(Picked { path }));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveDialog, RejectingTheDialogAnswersCancelled)
{
    auto receiver = send();
    wait_for_dialog().reject();
    EXPECT_EQ(wait_for_answer(receiver), PickOutcome(Cancelled {}));
}

TEST_F(SaveDialog, DroppingTheReceiverClosesTheDialog)
{
    {
        auto receiver = send();
        wait_for_dialog();
    }
    bool const closed = pump_until([] { return open_dialog() == nullptr; });
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace vesk_ui::portal
