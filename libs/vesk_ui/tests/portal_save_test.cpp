// A request answered by the desktop's real FileChooser portal: run by desktop_portal_save.sh on
// its own X display and session bus, where the portal shows its dialog in another process and
// xdotool types into it as a person would.
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "save_request_fixture.hpp"

namespace vesk_ui::portal {

namespace {

class PortalSave : public SaveRequestTest {
protected:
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

    static PickOutcome wait_for_portal_answer(PickReceiver& receiver)
    {
        return wait_for_answer(receiver, std::chrono::seconds(30),
            [] { EXPECT_EQ(shown_qt_dialog(), nullptr) << "the portal was there, but Qt's dialog was shown"; });
    }
};

TEST_F(PortalSave, TypedPathComesBackAsPicked)
{
    std::string const path = (std::filesystem::temp_directory_path() / "vesk-portal-test.csv").string();
    auto receiver = send();
    type_into_portal_dialog("key ctrl+a type --delay 20 '" + path + "' && xdotool key Return");
    EXPECT_EQ(wait_for_portal_answer(receiver), PickOutcome(Picked { path }));
}

TEST_F(PortalSave, EscapeAnswersCancelled)
{
    auto receiver = send();
    type_into_portal_dialog("key Escape");
    EXPECT_EQ(wait_for_portal_answer(receiver), PickOutcome(Cancelled {}));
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
