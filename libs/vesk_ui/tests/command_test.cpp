/*
 * Tests the command layer from three sides: how a shortcut is written as a label and read aloud,
 * which key events match it, and how one registered command is reached by a CommandButton, by a
 * palette verb, by a typed action and by its shortcut. The fixture registers a single command
 * whose availability reads the fixture's `enabled` flag and whose run increments `runs`. It places
 * a CommandButton for that command in a probe row and runs one frame. Tests flip `enabled` between
 * calls, so each path is seen to check availability when it is used.
 */
#include <gtest/gtest.h>

#include "probe_widgets.hpp"
#include "vesk_ui/command_button.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui {
namespace {

TEST(Shortcuts, AreWrittenAndReadAsThisDesktopDoes)
{
    // Each case pairs a shortcut with its visible label and its spoken form. Read together, the
    // cases show the first flag after the character turns Ctrl on and is on when left out, as in
    // the Enter case; the next two flags add Shift and Alt. F6 passes false to drop Ctrl, and a
    // lowercase n is shown as N.
    struct Case {
        Shortcut shortcut;
        char const* label;
        char const* spoken;
    };
    for (Case const& c : {
             Case { { Key::Enter }, "Ctrl+↵", "Control Enter" },
             Case { { Key::Character, U'n', true, true }, "Ctrl+Shift+N", "Control Shift N" },
             Case { { Key::F6, 0, false }, "F6", "F6" },
             Case { { Key::Character, U'/', true, false, true }, "Ctrl+Alt+/", "Control Alt /" },
         }) {
        EXPECT_EQ(shortcut_label(c.shortcut), c.label);
        EXPECT_EQ(shortcut_description(c.shortcut), c.spoken);
    }
    Shortcut const run { Key::Enter };
    // Event fields are key, character, text and modifiers. Either Ctrl or Super satisfies the
    // shortcut's Ctrl, an extra Shift makes it fail, and a bare Enter that produces "\r" text does
    // not match.
    EXPECT_TRUE(matches(run, { Key::Enter, 0, "", { .control = true } }));
    EXPECT_TRUE(matches(run, { Key::Enter, 0, "", { .super = true } }));
    EXPECT_FALSE(matches(run, { Key::Enter, 0, "", { .shift = true, .control = true } }));
    EXPECT_FALSE(matches(run, { Key::Enter, 0, "\r", {} }));
    Shortcut const quit { Key::Character, U'q' };
    // For character keys the character must match as well as the modifiers: the same Ctrl with 'w'
    // fails.
    EXPECT_TRUE(matches(quit, { Key::Character, U'q', "", { .control = true } }));
    EXPECT_FALSE(matches(quit, { Key::Character, U'w', "", { .control = true } }));
}

/// A window holding one button for a command that counts its runs and can be switched off.
class CommandButtonTest : public ::testing::Test {
protected:
    // Builds the tree and runs one frame so the button has its rect before any test clicks at
    // (100, 20), the middle of the 200 by 40 window.
    CommandButtonTest()
    {
        commands.add({ .id = "test.count",
            .label = "Count",
            .shortcut = Shortcut { Key::Character, U'j' },
            .unavailable = [this]() -> std::optional<std::string> {
                // An empty optional means available. When disabled, the message returned here is
                // what the button exposes as its accessibility description and what the verb
                // reports as unavailable.
                return enabled ? std::nullopt : std::optional<std::string>("Nothing to count");
            },
            .run = [this](Context&) { ++runs; } });
        auto row = std::make_unique<probe::Row>(&log);
        auto button = std::make_unique<CommandButton>(commands, "test.count", CommandButton::Style {});
        // The raw pointer is taken before ownership moves into the row and then into the harness,
        // so it stays valid as long as the harness.
        this->button = button.get();
        row->m_kids.push_back(std::move(button));
        harness.emplace(std::move(row), Size { 200, 40 });
        harness->run_frame();
    }

    std::vector<std::string> log;
    Commands commands;
    CommandButton* button = nullptr;
    int runs = 0;
    bool enabled = true;
    // Declared last, so it is destroyed first, before the command and the counters its tree was
    // built over.
    std::optional<testing::Harness> harness;
};

TEST_F(CommandButtonTest, AClickRunsTheCommandOnlyWhileItIsAvailable)
{
    harness->click({ 100, 20 });
    EXPECT_EQ(runs, 1);
    harness->press({ 100, 20 });
    EXPECT_TRUE(button->is_pressed());
    // Released away from the button (its holder hands it every release): taken back.
    Context context(harness->host());
    // The release is outside the 200 pixel wide window. It is still reported as handled, yet it
    // neither runs the command nor leaves the button pressed.
    EXPECT_TRUE(button->handle_event(context, PointerRelease { { 500, 20 }, PointerButton::Left, {} }));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(button->is_pressed());

    enabled = false;
    // With the command unavailable, a full click changes nothing: `runs` stays at 1.
    harness->click({ 100, 20 });
    EXPECT_EQ(runs, 1);
    AccessNode const node = *button->accessibility();
    EXPECT_TRUE(node.states.disabled);
    EXPECT_EQ(node.description, "Nothing to count");
    EXPECT_EQ(node.control_id(), "test.count");

    enabled = true;
    // Once available again, the description switches from the reason to the spoken shortcut; 'j'
    // with the default Ctrl is read as "Control J".
    EXPECT_EQ(button->accessibility()->description, "Shortcut: Control J");
}

TEST_F(CommandButtonTest, ThePaletteVerbAndTheTypedActionRunTheSameCommand)
{
    // One verb per registered command, carrying the command's label.
    auto const verbs = commands.verbs();
    ASSERT_EQ(verbs.size(), 1u);
    EXPECT_EQ(verbs[0].label, "Count");
    // Encoding with no arguments yields the kind and payload that perform() accepts; performing
    // them runs the command once.
    auto const encoded = verbs[0].encoder({});
    ASSERT_TRUE(encoded);
    Context context(harness->host());
    EXPECT_TRUE(std::holds_alternative<typed::Done>(commands.perform(context, encoded->kind, encoded->payload)));
    EXPECT_EQ(runs, 1);
    // An unknown kind is not handled even when its payload names a real command, while the right
    // kind with an unknown id is rejected.
    EXPECT_TRUE(std::holds_alternative<typed::NotHandled>(commands.perform(context, "other.kind", "test.count")));
    EXPECT_TRUE(std::holds_alternative<typed::Rejected>(commands.perform(context, encoded->kind, "test.nothing")));

    enabled = false;
    EXPECT_EQ(commands.verbs()[0].unavailable->message, "Nothing to count");
    EXPECT_TRUE(std::holds_alternative<typed::Rejected>(commands.perform(context, encoded->kind, encoded->payload)));
    // The Ctrl+j event is refused while the command is unavailable and runs it once it is
    // available again, bringing `runs` to 2.
    EXPECT_FALSE(commands.run_shortcut(context, { Key::Character, U'j', "", { .control = true } }));
    enabled = true;
    EXPECT_TRUE(commands.run_shortcut(context, { Key::Character, U'j', "", { .control = true } }));
    EXPECT_EQ(runs, 2);
}

} // namespace
} // namespace vesk_ui
