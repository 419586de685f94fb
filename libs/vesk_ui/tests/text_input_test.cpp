// The single-line input in a window: editing, the keys it leaves alone, masking.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"
#include "vesk_ui/text_input.hpp"

namespace vesk_ui {
namespace {

using editing::Selection;

// Designated initializers: every modifier left unnamed is false.
constexpr Modifiers CONTROL { .control = true };
constexpr Modifiers CONTROL_SHIFT { .shift = true, .control = true };

/// A form: two inputs side by side, which logs the keys they leave to it.
class Form : public Widget {
public:
    std::string_view type_name() const override { return "Form"; }
    std::vector<Widget*> children() override { return { &name, &password }; }
    void apply_layout(Context& context, Rect rect) override
    {
        Widget::apply_layout(context, rect);
        // The name input covers x 20–200 and the password input x 220–400, both y 20–48, so clicks
        // at y 34 land in their middle.
        name.place({ 20, 20, 200, 48 });
        password.place({ 220, 20, 400, 48 });
    }

    // The name input starts with "New connection", which is 14 characters long; the password input
    // starts empty.
    TextInput name { "db_connection_name", "New connection" };
    TextInput password { "db_connection_password" };
    std::vector<Key> keys_left;

protected:
    bool on_key_press(Context&, KeyPress const& event) override
    {
        keys_left.push_back(event.key);
        // Returning false for Tab leaves it unhandled, so it goes on past the form. Every other
        // key the inputs leave here is taken and recorded in keys_left.
        return event.key != Key::Tab; // Tab goes on to the host, which moves the focus
    }
};

class TextInputTest : public ::testing::Test {
protected:
    // A 420×100 window holds both inputs side by side.
    TextInputTest()
        : harness(std::make_unique<Form>(), { 420, 100 })
        , form(harness.root_as<Form>())
    {
        form.password.set_masked(true);
        form.password.set_label("Password");
        form.name.set_label("Connection name");
    }

    testing::Harness harness;
    Form& form;
};

TEST_F(TextInputTest, EditsOneLineAndLeavesEnterTabAndArrowsUpAndDownToItsHolder)
{
    // x 195 is past the end of "New connection" inside the 200 px box, so the caret lands at 14.
    harness.click({ 195, 34 }); // right of the text: the caret goes to its end
    EXPECT_TRUE(form.name.is_focused());
    EXPECT_EQ(form.name.selection(), Selection::caret(14));
    // Control+Backspace deletes the word before the caret, which leaves "New ".
    harness.key(Key::Backspace, CONTROL);
    harness.type("link");
    EXPECT_EQ(form.name.text(), "New link");
    // Shift+Home selects from the end back to 0, so typing replaces the whole text.
    harness.key(Key::Home, { .shift = true });
    harness.type("Old");
    EXPECT_EQ(form.name.text(), "Old");
    // One undo brings back "New link" exactly as it was before the replacement.
    harness.key('z', CONTROL);
    EXPECT_EQ(form.name.text(), "New link");
    for (Key key : { Key::Enter, Key::Escape, Key::Up, Key::Down })
        harness.key(key);
    EXPECT_THAT(form.keys_left, ::testing::ElementsAre(Key::Enter, Key::Escape, Key::Up, Key::Down));
    EXPECT_EQ(form.name.text(), "New link");
    // Tab is left to the host, which moves focus from the name input to the password input.
    harness.key(Key::Tab);
    EXPECT_TRUE(form.password.is_focused());
    EXPECT_FALSE(form.name.is_focused());
}

TEST_F(TextInputTest, LineBreaksBecomeSpacesAndSetTextPutsTheCaretAtTheEnd)
{
    // "\n" and "\r\n" each become a single space, so the text is 5 characters long and the caret
    // is put after the last one.
    form.name.set_text("a\nb\r\nc");
    EXPECT_EQ(form.name.text(), "a b c");
    EXPECT_EQ(form.name.selection(), Selection::caret(5));
    Context context(harness.host());
    context.set_clipboard_text("x\ny");
    harness.click({ 195, 34 });
    harness.key('v', CONTROL);
    // The pasted "x\ny" is flattened the same way and lands at the end after the click.
    EXPECT_EQ(form.name.text(), "a b cx y");
    // invoke() acts on the input by its id through the SetText action, as an outside client would.
    EXPECT_TRUE(harness.invoke("db_connection_name", { ActionKind::SetText, "db.example.com" }));
    EXPECT_EQ(form.name.text(), "db.example.com");
}

TEST_F(TextInputTest, LosingFocusDropsTheSelection)
{
    harness.click({ 30, 34 });
    harness.key('a', CONTROL);
    // Control+A selects from 0 to the text's end at 14.
    EXPECT_EQ(form.name.selection(), (Selection { 0, 14 }));
    form.name.set_focused(false);
    EXPECT_TRUE(form.name.selection().is_empty());
}

TEST_F(TextInputTest, LongTextScrollsToKeepTheCaretInTheBox)
{
    harness.click({ 195, 34 });
    harness.type(" to the reporting database of the north-east region");
    harness.run_frame();
    Rect const caret = *harness.host().ime_cursor_rect();
    // Typing past the box scrolls the text so the caret's right edge stays within the inner
    // padding, and well to the right of the box's start.
    EXPECT_LE(caret.right, 200 - TextInput::PADDING_X + TextInput::CARET_WIDTH);
    EXPECT_GT(caret.left, 150);
    harness.key(Key::Home);
    // Home scrolls the text back, so the caret sits at the box's left edge plus its padding.
    EXPECT_NEAR(harness.host().ime_cursor_rect()->left, 20 + TextInput::PADDING_X, 1e-9);
}

TEST_F(TextInputTest, MaskedTextShowsBulletsAndNeverLeavesTheInput)
{
    harness.click({ 300, 34 });
    harness.type("s3cr");
    harness.commit_text("é");
    // The text typed and the committed "é" join, making 5 characters, which become the 5 bullets
    // checked below.
    EXPECT_EQ(form.password.text(), "s3cré");
    Context context(harness.host());
    context.set_clipboard_text("before");
    harness.key('a', CONTROL);
    harness.key('c', CONTROL);
    harness.key('x', CONTROL);
    // Copy and cut of a masked input both leave the clipboard untouched.
    EXPECT_EQ(context.clipboard_text(), "before");
    EXPECT_EQ(form.password.text(), "s3cré"); // cut did not delete what it could not copy

    // Composing text is masked too: "ab" must show as two bullets.
    harness.preedit("ab");
    harness.run_frame();
    auto const texts = harness.scene().texts();
    EXPECT_THAT(texts, ::testing::Contains("•••••"));
    EXPECT_THAT(texts, ::testing::Contains("••")); // the composing text too
    // No drawn text may contain any of the real characters.
    for (std::string const& text : texts)
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("s3")));

    auto const tree = harness.access_tree();
    AccessNode const* node = find_access_node(tree, "db_connection_password");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->states.is_protected);
    // The accessibility node is marked protected and exposes an empty value.
    EXPECT_EQ(node->value, "");
    // bridge_value, text_review and get_state also yield nothing for the masked input, while the
    // unmasked name input still exposes its text.
    EXPECT_EQ(harness.bridge_value("Password"), "");
    EXPECT_EQ(form.password.text_review(), std::nullopt);
    EXPECT_EQ(form.password.get_state(), "");
    EXPECT_EQ(harness.bridge_value("Connection name"), "New connection");
}

TEST_F(TextInputTest, MaskedInputEditsByCharacterAndDoubleClickSelectsAll)
{
    form.password.set_text("pa ss");
    // A double-click selects all 5 characters rather than the word "pa", since a masked text has
    // no words.
    harness.double_click({ 240, 34 });
    EXPECT_EQ(form.password.selection(), (Selection { 0, 5 }));
    harness.key(Key::End);
    // With no word stops, Control+Shift+Left runs from the end all the way to 0.
    harness.key(Key::Left, CONTROL_SHIFT); // no words to stop at in a masked text
    EXPECT_EQ(form.password.selection(), (Selection { 5, 0 }));
    harness.key(Key::End);
    // Backspace removes one character: "pa ss" becomes "pa s".
    harness.key(Key::Backspace);
    EXPECT_EQ(form.password.text(), "pa s");
    // A click lands between bullets: the caret goes before the second character.
    harness.advance(std::chrono::seconds(1));
    double const bullet = harness.text().measure(std::string(TextInput::MASK), TextInput::FONT_SIZE).width;
    // 1.2 bullet widths past the text's start is nearest to the boundary after the first bullet,
    // so the caret goes to 1.
    harness.click({ 220 + TextInput::PADDING_X + bullet * 1.2, 34 });
    EXPECT_EQ(form.password.selection(), Selection::caret(1));
}

} // namespace
} // namespace vesk_ui
