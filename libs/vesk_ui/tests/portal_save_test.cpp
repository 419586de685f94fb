// A request answered by the desktop's real FileChooser portal: run by desktop_portal_save.sh on
// its own X display and session bus, where the portal shows its dialog in another process and
// xdotool types into it as a person would.
#include <QApplication>
#include <QFileDialog>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "probe_widgets.hpp"
#include "vesk_ui/portal/pick_request.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui::portal {

void PrintTo(Picked const& picked, std::ostream* out)
{
    *out << picked.path;
}

namespace {

constexpr char const* TITLE = "Export query results";

bool qt_dialog_shown()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QFileDialog*>(widget) != nullptr && widget->isVisible())
            return true;
    }
    return false;
}

class PortalSave : public ::testing::Test {
protected:
    PortalSave()
        : m_harness(std::make_unique<probe::Row>(&m_log))
    {
        m_harness.run_frame();
    }

    PickReceiver send()
    {
        return PickRequest::save(TITLE, "Export CSV", "query-results.csv")
            .filter(FileFilter("CSV (comma-separated values)").glob("*.csv"))
            .thread_name("vesk-test-portal")
            .send();
    }

    /// Waits until the portal's dialog is on screen and has the keyboard focus.
    static void wait_for_portal_dialog()
    {
        std::string const command
            = std::string("xdotool search --sync --onlyvisible --name '") + TITLE + "' windowfocus --sync && sleep 0.5";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    /// Keys typed into the portal's dialog, as xdotool arguments.
    static void type_into_portal_dialog(std::string const& keys)
    {
        wait_for_portal_dialog();
        std::string const command = "xdotool " + keys;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    PickOutcome wait_for_answer(PickReceiver& receiver)
    {
        auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        PickOutcome outcome = receiver.try_receive();
        while (std::holds_alternative<NothingYet>(outcome) && std::chrono::steady_clock::now() < give_up) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_FALSE(qt_dialog_shown()) << "the portal was there, but Qt's dialog was shown";
            outcome = receiver.try_receive();
        }
        return outcome;
    }

    std::vector<std::string> m_log;
    testing::Harness m_harness;
};

TEST_F(PortalSave, TypedPathComesBackAsPicked)
{
    std::string const path = (std::filesystem::temp_directory_path() / "vesk-portal-test.csv").string();
    auto receiver = send();
    type_into_portal_dialog("key ctrl+a type --delay 20 '" + path + "' && xdotool key Return");
    EXPECT_EQ(wait_for_answer(receiver), PickOutcome(Picked { path }));
}

TEST_F(PortalSave, EscapeAnswersCancelled)
{
    auto receiver = send();
    type_into_portal_dialog("key Escape");
    EXPECT_EQ(wait_for_answer(receiver), PickOutcome(Cancelled {}));
}

TEST_F(PortalSave, DroppingTheReceiverClosesThePortalsDialog)
{
    {
        auto receiver = send();
        wait_for_portal_dialog();
    }
    std::string const still_shown = std::string("xdotool search --onlyvisible --name '") + TITLE + "' >/dev/null";
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::system(still_shown.c_str()) == 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(std::system(still_shown.c_str()), 0) << "the portal's dialog stayed open";
}

} // namespace
} // namespace vesk_ui::portal
