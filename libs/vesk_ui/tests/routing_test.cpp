/*
 * Checks how the host routes input through a Row root holding a left and a right Pad in a 400 by
 * 200 window. Pointer events go to the child under the pointer. Keys and text go to the focused
 * pad and bubble to the root when not consumed. Tab cycles focus, and layers capture or dismiss
 * events. Tests read the shared log to check order. A second part sends synthetic input to a
 * Recorder to check how the harness shapes key, click and preedit events.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "probe_widgets.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui {
namespace {

using ::testing::ElementsAre;

class Routing : public ::testing::Test {
protected:
    // The pads are made left then right, so pads[0] is the left one. The tree owns them, and the
    // raw pointers stay valid while it keeps them.
    Routing()
    {
        auto row = std::make_unique<probe::Row>(&log);
        for (char const* name : { "left", "right" }) {
            auto pad = std::make_unique<probe::Pad>(name, &log);
            pads.push_back(pad.get());
            row->m_kids.push_back(std::move(pad));
        }
        root = row.get();
        harness.emplace(std::move(row), Size { 400, 200 });
        // Drops whatever building and the first layout logged, so each test starts from an empty
        // log.
        log.clear();
    }

    std::vector<std::string> log;
    std::vector<probe::Pad*> pads;
    probe::Row* root = nullptr;
    std::optional<testing::Harness> harness;
};

TEST_F(Routing, PointerGoesToTheChildUnderItAndFocusFollowsTheClick)
{
    harness->click({ 300, 50 });
    // x=300 falls in the right half, 200..400.
    EXPECT_THAT(log, ElementsAre("right: press 300,50", "right: focus in"));
    log.clear();
    harness->click({ 20, 150 });
    // The old pad's focus-out comes after the press on the new pad and before its focus-in.
    EXPECT_THAT(log, ElementsAre("left: press 20,150", "right: focus out", "left: focus in"));
    EXPECT_EQ(harness->host().focused(), pads[0]);
}

TEST_F(Routing, KeysAndTextGoToTheFocusedChildAndUnconsumedKeysBubble)
{
    harness->click({ 300, 50 });
    log.clear();
    harness->type("a");
    harness->key(Key::Enter, { .control = true });
    harness->commit_text("é");
    harness->preedit("e");
    EXPECT_THAT(log,
        ElementsAre("right: key 1 'a' char a", "right: key 6 '' ctrl", "right: commit é", "right: preedit ",
            "right: preedit e"));
    log.clear();
    pads[1]->consume_keys = false;
    harness->key(Key::Escape);
    // With the key not consumed, the root logs it right after the pad.
    EXPECT_THAT(log, ElementsAre("right: key 2 ''", "root: key 2"));
}

TEST_F(Routing, WithoutFocusKeysReachOnlyTheRoot)
{
    harness->key(Key::Down);
    // With nothing focused, only the root sees the key; 14 is Key::Down's number as logged.
    EXPECT_THAT(log, ElementsAre("root: key 14"));
}

TEST_F(Routing, TabCyclesFocusThroughFocusableWidgetsInOrder)
{
    for (auto* pad : pads)
        pad->consume_keys = false; // a widget that takes Tab itself keeps the focus
    harness->key(Key::Tab);
    EXPECT_EQ(harness->host().focused(), pads[0]);
    harness->key(Key::Tab);
    EXPECT_EQ(harness->host().focused(), pads[1]);
    harness->key(Key::Tab);
    EXPECT_EQ(harness->host().focused(), pads[0]);
    // Shift+Tab steps backwards and wraps from the first pad to the last.
    harness->key(Key::Tab, { .shift = true });
    EXPECT_EQ(harness->host().focused(), pads[1]);
}

TEST_F(Routing, WheelArrivesInNotchesAtTheChildUnderThePointer)
{
    harness->wheel({ 10, 10 }, 0, -2);
    harness->wheel({ 390, 10 }, 0.5, 1);
    // The deltas arrive as given, at the pad under each pointer: x=10 is left and x=390 is right.
    EXPECT_THAT(log, ElementsAre("left: wheel 0.000000 -2.000000", "right: wheel 0.500000 1.000000"));
}

TEST_F(Routing, FocusedChildDecidesWhetherTheWindowTakesTypedText)
{
    EXPECT_FALSE(harness->host().accepts_text_input());
    harness->click({ 20, 20 });
    EXPECT_TRUE(harness->host().accepts_text_input());
    // The left pad's rect starts at 0,0, so its caret is {0,0,1,16}.
    EXPECT_EQ(harness->host().ime_cursor_rect(), (Rect { 0, 0, 1, 16 }));
}

TEST_F(Routing, FocusLeavesAWidgetThatLeftTheTree)
{
    harness->click({ 300, 50 });
    // The focused pad is removed from the tree, and from pads too, so the fixture holds no pointer
    // to it.
    root->m_kids.pop_back();
    pads.pop_back();
    log.clear();
    harness->key(Key::Escape);
    EXPECT_EQ(harness->host().focused(), nullptr);
    EXPECT_THAT(log, ElementsAre("root: key 2"));
}

TEST_F(Routing, AModalLayerTakesEveryKeyAndPointerEventUntilItCloses)
{
    harness->click({ 20, 50 });
    pads[1]->shown_as = Layer { LayerKind::Modal, { 250, 0, 350, 100 } };
    harness->run_frame();
    log.clear();
    harness->key(Key::Escape);
    harness->click({ 20, 50 }); // outside the layer, on the focused pad beneath it
    harness->commit_text("x");
    // While the modal layer is up, the press outside it still goes to the layer's pad, which takes
    // focus and then the commit.
    EXPECT_THAT(log, ElementsAre("right: key 2 ''", "right: press 20,50", "left: focus out", "right: focus in",
                         "right: commit x", "right: preedit "));
    EXPECT_EQ(harness->host().top_layer(), pads[1]);

    pads[1]->shown_as.reset();
    harness->run_frame();
    EXPECT_EQ(harness->host().top_layer(), nullptr);
    EXPECT_EQ(harness->host().focused(), pads[0]); // back where it was before the layer opened
}

TEST_F(Routing, APressBesideALightLayerOnlyClosesIt)
{
    harness->click({ 20, 50 });
    pads[1]->shown_as = Layer { LayerKind::Light, { 250, 0, 350, 100 } };
    harness->run_frame();
    log.clear();
    // The first press beside a light layer only dismisses it; the second reaches the left pad.
    harness->click({ 20, 150 });
    EXPECT_THAT(log, ElementsAre("right: dismissed"));
    EXPECT_EQ(harness->host().top_layer(), nullptr);
    harness->click({ 20, 150 });
    EXPECT_THAT(log, ElementsAre("right: dismissed", "left: press 20,150"));
}

TEST_F(Routing, InvocationsByIdAndThoseRaisedByWidgetsReachTheRoot)
{
    // Kinds are logged as numbers: Toggle 2, the default 0, Click 1. The pad's raised invocation
    // reaches the root on the next pointer move.
    EXPECT_TRUE(harness->invoke("known", { ActionKind::Toggle, {} }));
    EXPECT_FALSE(harness->invoke("unknown"));
    pads[0]->m_raised = ControlInvocation { "raised.by.pad", { ActionKind::Click, {} } };
    harness->move_pointer({ 5, 5 });
    EXPECT_THAT(log, ElementsAre("root: action known 2", "root: action unknown 0", "root: action raised.by.pad 1"));
}

} // namespace
} // namespace vesk_ui

namespace vesk_ui {
namespace {

/// Keeps every key press, pointer press and composing text that reaches it.
class Recorder : public Widget {
public:
    std::string_view type_name() const override { return "Recorder"; }
    bool accepts_text_input() const override { return true; }
    std::vector<Event> events;

protected:
    // Each handler stores the event and consumes it.
    bool on_pointer_press(Context&, PointerPress const& e) override { return keep(e); }
    bool on_key_press(Context&, KeyPress const& e) override { return keep(e); }
    bool on_preedit(Context&, Preedit const& e) override { return keep(e); }

private:
    bool keep(Event const& event)
    {
        events.push_back(event);
        return true;
    }
};

TEST(HarnessInput, ShortcutsDoubleClicksAndComposingCursorsArriveAsFromThePlatform)
{
    testing::Harness harness(std::make_unique<Recorder>(), { 200, 100 });
    auto& recorder = harness.root_as<Recorder>();
    // Ctrl+Shift+z arrives as a Character key with z as its character and no text.
    harness.key('z', { .shift = true, .control = true });
    // One double_click yields two presses, with click counts 1 then 2.
    harness.double_click({ 10, 20 });
    harness.preedit("你好", 3);
    ASSERT_EQ(recorder.events.size(), 4u);
    auto const& key = std::get<KeyPress>(recorder.events[0]);
    EXPECT_EQ(key.key, Key::Character);
    EXPECT_EQ(key.character, U'z');
    EXPECT_EQ(key.text, ""); // a shortcut types nothing
    EXPECT_EQ(key.modifiers, (Modifiers { .shift = true, .control = true }));
    EXPECT_EQ(std::get<PointerPress>(recorder.events[1]).click_count, 1);
    EXPECT_EQ(std::get<PointerPress>(recorder.events[2]).click_count, 2);
    auto const& preedit = std::get<Preedit>(recorder.events[3]);
    EXPECT_EQ(preedit.text, "你好");
    // The cursor value 3 is the end of 你 in UTF-8, where UTF-16 would count 1.
    EXPECT_EQ(preedit.cursor, 3u); // bytes, though the platform counts UTF-16 units
}

} // namespace
} // namespace vesk_ui
