/*
 * Exercises the context menu, empty state, status bubble and button painting by mounting each in a
 * testing::Harness, then driving keys, clicks, pointer moves and clock advances. Each test checks
 * widget state, the lines logged by the root, the drawn scene or the access tree. Holder puts one
 * widget under a logging probe::Row root, so a fixture can reach the widget through a raw pointer
 * while the harness owns the tree. Fixtures clear the log after mounting, so only the test body's
 * actions are checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "probe_widgets.hpp"
#include "vesk_ui/button.hpp"
#include "vesk_ui/context_menu.hpp"
#include "vesk_ui/empty_state.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/status_bubble.hpp"
#include "vesk_ui/testing/harness.hpp"
#include "vesk_ui/text_renderer.hpp"

namespace vesk_ui {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// A root holding one widget over its whole area, logging the control actions it is asked for.
template<typename W> class Holder : public probe::Row {
public:
    // Forwards every argument to W's constructor and keeps a non-owning pointer to it, valid for
    // as long as the harness owns this root.
    template<typename... Args>
    explicit Holder(std::vector<std::string>* log, Args&&... args)
        : probe::Row(log)
    {
        auto made = std::make_unique<W>(std::forward<Args>(args)...);
        // The pointer must be read before the move below, because afterwards made is empty.
        widget = made.get();
        m_kids.push_back(std::move(made));
    }
    W* widget = nullptr;
};

class ContextMenuTest : public ::testing::Test {
protected:
    ContextMenuTest()
    {
        // The false on the second item disables index 1, which the key, click and access tests
        // rely on to check skipping and refusal.
        std::vector<MenuItem> items { { "menu.grow", "Increase query height" },
            { "menu.off", "Disabled item", false }, { "menu.shrink", "Decrease query height" },
            { "menu.reset", "Reset automatic query height" } };
        auto holder = std::make_unique<Holder<ContextMenu>>(&log, "menu", std::move(items));
        menu = holder->widget;
        harness.emplace(std::move(holder), Size { 600, 400 });
        // Drops whatever the root logged while the harness was being built.
        log.clear();
    }

    // The default anchor is a thin strip near the top of the 600x400 bounds, so the menu has room
    // to open below it; ClickingAnItemChoosesIt checks that the menu's top is at least 110.
    void open(Rect anchor = { 20, 100, 580, 110 })
    {
        Context context(harness->host());
        menu->open(context, anchor, { 0, 0, 600, 400 });
        // Lets the open settle before any assertion.
        harness->run_until_idle();
    }

    std::vector<std::string> log;
    ContextMenu* menu = nullptr;
    std::optional<testing::Harness> harness;
};

// Trace: focus starts on 0; Down skips disabled 1 to land on 2; two more Downs go to 3 and wrap to
// 0; Up wraps to 3; Home and then Down give 2, and Enter chooses it and closes the menu.
TEST_F(ContextMenuTest, KeysMoveOverDisabledItemsAndChoose)
{
    open();
    EXPECT_EQ(menu->focused_item(), 0u);
    EXPECT_EQ(harness->host().focused(), menu);
    harness->key(Key::Down);
    EXPECT_EQ(menu->focused_item(), 2u);
    harness->key(Key::Down);
    harness->key(Key::Down);
    EXPECT_EQ(menu->focused_item(), 0u); // wrapped
    harness->key(Key::Up);
    EXPECT_EQ(menu->focused_item(), 3u);
    harness->key(Key::Home);
    harness->key(Key::Down);
    harness->key(Key::Enter);
    EXPECT_FALSE(menu->is_open());
    EXPECT_EQ(menu->take_chosen(), 2u);
    // take_chosen hands the choice out once and then reports nothing.
    EXPECT_EQ(menu->take_chosen(), std::nullopt);
}

TEST_F(ContextMenuTest, EscapeAndAPressOutsideCloseWithoutChoosing)
{
    open();
    harness->key(Key::Escape);
    EXPECT_FALSE(menu->is_open());
    open();
    // A point near the window's far corner, which the test expects to lie outside the open menu.
    harness->click({ 590, 390 });
    EXPECT_FALSE(menu->is_open());
    EXPECT_EQ(menu->take_chosen(), std::nullopt);
}

TEST_F(ContextMenuTest, ClickingAnItemChoosesIt)
{
    open();
    EXPECT_GE(menu->menu_rect().top, 110);
    harness->click(menu->item_rect(3).center());
    EXPECT_EQ(menu->take_chosen(), 3u);
    open();
    // Clicking a disabled item neither closes the menu nor records a choice.
    harness->click(menu->item_rect(1).center()); // disabled
    EXPECT_TRUE(menu->is_open());
    EXPECT_EQ(menu->take_chosen(), std::nullopt);
}

TEST_F(ContextMenuTest, OpensAboveAnAnchorAtTheBottom)
{
    // The anchor sits 10 px above the 400 px bottom bound, so the test expects the menu to flip
    // and end at or above the anchor's top of 380.
    open({ 20, 380, 580, 390 });
    EXPECT_LE(menu->menu_rect().bottom, 380);
    EXPECT_GE(menu->menu_rect().top, 0);
}

TEST_F(ContextMenuTest, ItemsAreAccessibleAndInvocableById)
{
    // With the menu closed, the root exposes no access children.
    EXPECT_TRUE(harness->access_tree().children.empty());
    open();
    auto const tree = harness->access_tree();
    auto const* node = find_access_node(tree, "menu");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->children.size(), 4u);
    EXPECT_EQ(node->children[2].id, "menu.shrink");
    EXPECT_EQ(node->children[2].role, AccessRole::MenuItem);
    EXPECT_EQ(node->children[2].rect, menu->item_rect(2));
    EXPECT_TRUE(node->children[0].states.focused);
    EXPECT_TRUE(node->children[1].states.disabled);
    // The test expects an explicit Click action on this item to be refused, while the default
    // invoke form is accepted and chooses index 3.
    EXPECT_FALSE(harness->invoke("menu.reset", { ActionKind::Click, {} }));
    EXPECT_TRUE(harness->invoke("menu.reset"));
    EXPECT_EQ(menu->take_chosen(), 3u);
    EXPECT_FALSE(harness->invoke("menu.reset")); // closed now
}

class EmptyStateTest : public ::testing::Test {
protected:
    EmptyStateTest()
    {
        // The arguments are the title, the description, the action's label and the action id that
        // a click reports to the root.
        auto holder = std::make_unique<Holder<EmptyState>>(&log, "No connection yet",
            "Connect to a PostgreSQL, MySQL or SQLite database to browse its schema and run queries.",
            "New connection", "db.new-connection");
        empty = holder->widget;
        harness.emplace(std::move(holder), Size { 640, 480 });
        log.clear();
    }

    std::vector<std::string> log;
    EmptyState* empty = nullptr;
    std::optional<testing::Harness> harness;
};

TEST_F(EmptyStateTest, ClickingTheActionInvokesItsIdOnTheRoot)
{
    Point const button = empty->action_rect().center();
    EXPECT_EQ(empty->cursor_shape(button), CursorShape::Pointer);
    EXPECT_EQ(empty->cursor_shape({ 5, 5 }), CursorShape::Default);
    // A click away from the button must log nothing.
    harness->click({ 5, 5 });
    EXPECT_TRUE(log.empty());
    harness->click(button);
    EXPECT_THAT(log, ElementsAre("root: action db.new-connection 0"));
    EXPECT_TRUE(empty->take_activated());
    // take_activated reports an activation only once.
    EXPECT_FALSE(empty->take_activated());
}

TEST_F(EmptyStateTest, EnterActivatesWhenFocused)
{
    harness->key(Key::Tab); // unconsumed by the root's own hook, so it moves the focus
    harness->key(Key::Enter);
    // The root logs its own key entry first, then the action reached through the focused button.
    EXPECT_THAT(log, ElementsAre("root: key 3", "root: action db.new-connection 0"));
}

TEST_F(EmptyStateTest, DrawsItsTextsWrappedInsideItsArea)
{
    harness->run_frame();
    auto const texts = harness->scene().texts();
    // Expects at least the title, the description and the action label, in that order.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "No connection yet");
    EXPECT_EQ(texts.back(), "New connection");
    for (auto const& command : harness->scene().commands()) {
        if (auto const* run = std::get_if<scene::TextRun>(&command)) {
            // Measures each run with the harness's renderer, so the check matches the widths used
            // for layout.
            double const width = harness->text().measure(run->text, run->size).width;
            EXPECT_LE(run->origin.x + width, 640) << run->text;
            EXPECT_GE(run->origin.x, 0) << run->text;
        }
    }
}

TEST_F(EmptyStateTest, ExposesTitleTextAndAction)
{
    auto const tree = harness->access_tree();
    ASSERT_EQ(tree.children.size(), 1u);
    auto const& group = tree.children[0];
    EXPECT_EQ(group.label, "No connection yet");
    EXPECT_THAT(group.description, ::testing::StartsWith("Connect to a PostgreSQL"));
    ASSERT_EQ(group.children.size(), 1u);
    EXPECT_EQ(group.children[0].action_id, "db.new-connection");
    EXPECT_EQ(group.children[0].role, AccessRole::Button);
    EXPECT_EQ(group.children[0].label, "New connection");
    EXPECT_TRUE(harness->invoke("db.new-connection", { ActionKind::Click, {} }));
    EXPECT_FALSE(harness->invoke("db.new-connection", { ActionKind::Increase, {} }));
}

/// Shows a status bubble in its lower right corner, hovered while the pointer is on the pill.
class BubbleHost : public Widget {
public:
    std::string_view type_name() const override { return "BubbleHost"; }
    bool needs_frame(TimePoint now) const override { return bubble.needs_frame(now); }
    // Computes the pill rect anew on every draw, 12 px in from the lower right corner, and stores
    // it so the pointer handler hit-tests the rect drawn last.
    void draw(DrawContext& context) override
    {
        Size const size = status_bubble::pill_size(context.text, "Ready", 11.5);
        pill = Rect::from_size({ rect().right - 12 - size.width, rect().bottom - 12 - size.height }, size);
        status_bubble::draw_pill(context.scene, context.text, context.theme, pill, "Ready", 11.5, bubble.alpha(context.now));
    }
    status_bubble::StatusBubble bubble;
    Rect pill;

protected:
    // Hover follows whether the pointer is inside the stored pill; the move is always reported as
    // handled.
    bool on_pointer_move(Context& context, PointerMove const& e) override
    {
        bubble.set_hover(pill.contains(e.position), context.now());
        return true;
    }
};

TEST(StatusBubbleInWindow, FadesOverFramesAndHoverHoldsIt)
{
    testing::Harness harness(std::make_unique<BubbleHost>(), { 400, 300 });
    auto& host = harness.root_as<BubbleHost>();
    host.bubble.poke(harness.now());
    harness.move_pointer({ 5, 5 });
    // idle_for returns a positive count here because the fade still needs frames.
    EXPECT_GT(harness.idle_for(60ms), 0); // fading needs frames
    EXPECT_THAT(harness.scene().texts(), ElementsAre("Ready"));

    harness.move_pointer(host.pill.center());
    harness.advance(10s);
    harness.run_until_idle();
    // While hovered, the bubble stays fully opaque even after 10 s and schedules no frames.
    EXPECT_EQ(harness.idle_for(60ms), 0); // held: nothing changes, nothing drawn
    EXPECT_EQ(host.bubble.alpha(harness.now()), 1);

    harness.move_pointer({ 5, 5 });
    // After the pointer leaves, HOLD plus FADE is enough time for the bubble to vanish completely
    // and stop asking for frames.
    harness.advance(status_bubble::HOLD + status_bubble::FADE);
    harness.run_until_idle();
    EXPECT_FALSE(harness.frame_scheduled());
    EXPECT_TRUE(harness.scene().texts().empty());
}

TEST(ButtonPaint, LabelsAreCentredAndCutToTheButton)
{
    // BubbleHost only supplies a harness and its text renderer; both buttons are painted into a
    // separate scene.
    testing::Harness harness(std::make_unique<BubbleHost>(), { 200, 100 });
    Scene scene;
    Theme const theme = Theme::light();
    Button::paint(scene, harness.text(), theme, { 10, 10, 110, 40 }, "Run", { ButtonStyle::Emphasised });
    // The 50 px wide button cannot fit this label, so the test expects it to be cut and to end
    // with an ellipsis.
    Button::paint(scene, harness.text(), theme, { 10, 50, 60, 80 }, "Reset automatic query height", {});
    auto const texts = scene.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Run");
    EXPECT_THAT(texts[1], ::testing::EndsWith("…"));
    // Index 2 is expected to be the first button's label run, after two commands drawn before it.
    auto const& run = std::get<scene::TextRun>(scene.commands()[2]);
    double const width = harness.text().measure("Run", 12, Font::UiStrong).width;
    // Measured in UiStrong at size 12, the label's centre should sit at 60, the midpoint of 10 and
    // 110.
    EXPECT_NEAR(run.origin.x + width / 2, 60, 0.01);
}

} // namespace
} // namespace vesk_ui
