// The code editor in a window: editing keys, undo runs, clipboard, input methods, what it
// exposes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vesk_ui/code_editor.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui {
namespace {

using editing::Selection;

// Designated initializers must follow declaration order, so CONTROL_SHIFT names shift before
// control.
constexpr Modifiers CONTROL { .control = true };
constexpr Modifiers SHIFT { .shift = true };
constexpr Modifiers CONTROL_SHIFT { .shift = true, .control = true };

/// One thing a person does at the keyboard.
struct Step {
    // Key::Unknown together with chord 0 and empty text means no named key; perform then falls
    // through to the key branch.
    Key key = Key::Unknown;
    char chord = 0;
    Modifiers modifiers;
    std::string typed;
};

Step press(Key key, Modifiers modifiers = {}) { return { key, 0, modifiers, {} }; }
Step chord(char character, Modifiers modifiers) { return { Key::Unknown, character, modifiers, {} }; }
Step type(std::string text) { return { Key::Unknown, 0, {}, std::move(text) }; }

// Only one field of a Step is acted on, in this priority: typed text, then a character chord, then
// a named key.
void perform(testing::Harness& harness, Step const& step)
{
    if (!step.typed.empty())
        harness.type(step.typed);
    else if (step.chord != 0)
        harness.key(step.chord, step.modifiers);
    else
        harness.key(step.key, step.modifiers);
}

class EditorTest : public ::testing::Test {
protected:
    // The harness owns the editor and the raw pointer is kept for checks. It stays valid as long
    // as the harness lives. The click focuses the editor so keys reach it.
    EditorTest()
    {
        auto made = std::make_unique<CodeEditor>("sql-editor");
        editor = made.get();
        harness.emplace(std::move(made), Size { 640, 400 });
        harness->click({ 20, 10 }); // focus
    }

    void start_with(std::string const& text, Selection selection)
    {
        // The selection is set after the text so its offsets refer to the new text.
        editor->set_text(text);
        editor->set_selection(selection);
    }

    CodeEditor* editor = nullptr;
    std::optional<testing::Harness> harness;
};

struct KeyCase {
    std::string_view name;
    std::string start;
    // Offsets count bytes: in "aé" the caret at 3 sits after "é", which takes two bytes in UTF-8.
    std::size_t caret;
    std::vector<Step> steps;
    std::string text;
    // Selections are written anchor first, then head: { 11, 7 } is anchored at 11 with the head
    // moved back to 7.
    Selection selection;
};

class EditingKeys : public EditorTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(EditingKeys, LeaveTheTextAndSelectionExpected)
{
    auto const& c = GetParam();
    start_with(c.start, Selection::caret(c.caret));
    for (Step const& step : c.steps)
        perform(*harness, step);
    EXPECT_EQ(editor->text(), c.text);
    EXPECT_EQ(editor->selection(), c.selection);
}

// Worked traces: in "abcdef\nab\nabcdef", Down from column 5 stops at the end of "ab" (offset 9),
// then returns to column 5 on the third line, 10+5=15. Home in "    abc" first goes to the indent
// at 4, and a second Home goes to 0. Ctrl+End from 1 lands at 5, typing "!" moves the caret to 6,
// and Ctrl+Home returns to 0. Tab at column 2 pads to the stop at 4. Ctrl+Enter changes nothing.
INSTANTIATE_TEST_SUITE_P(CodeEditor, EditingKeys,
    ::testing::Values(KeyCase { "typing", "", 0, { type("SELECT 1") }, "SELECT 1", Selection::caret(8) },
        KeyCase { "enter_keeps_indentation", "  SELECT", 8, { press(Key::Enter), type("x") }, "  SELECT\n  x",
            Selection::caret(12) },
        KeyCase { "backspace_takes_a_whole_character", "aé", 3, { press(Key::Backspace) }, "a", Selection::caret(1) },
        KeyCase { "control_backspace_takes_a_word", "SELECT name", 11, { press(Key::Backspace, CONTROL) }, "SELECT ",
            Selection::caret(7) },
        KeyCase { "control_delete_takes_a_word", "SELECT name", 0, { press(Key::Delete, CONTROL) }, " name",
            Selection::caret(0) },
        KeyCase { "delete_at_the_end_does_nothing", "ab", 2, { press(Key::Delete) }, "ab", Selection::caret(2) },
        KeyCase { "shift_control_left_selects_a_word", "SELECT name", 11, { press(Key::Left, CONTROL_SHIFT) },
            "SELECT name", { 11, 7 } },
        KeyCase { "left_collapses_a_selection", "SELECT name", 11,
            { press(Key::Left, CONTROL_SHIFT), press(Key::Left) }, "SELECT name", Selection::caret(7) },
        KeyCase { "typing_replaces_the_selection", "SELECT name", 11,
            { press(Key::Left, CONTROL_SHIFT), type("*") }, "SELECT *", Selection::caret(8) },
        KeyCase { "home_goes_to_the_indent_then_to_column_0", "    abc", 7, { press(Key::Home) }, "    abc",
            Selection::caret(4) },
        KeyCase { "home_twice", "    abc", 7, { press(Key::Home), press(Key::Home) }, "    abc", Selection::caret(0) },
        KeyCase { "end", "ab\ncd", 0, { press(Key::End) }, "ab\ncd", Selection::caret(2) },
        KeyCase { "control_end_and_home", "ab\ncd", 1, { press(Key::End, CONTROL), type("!"), press(Key::Home, CONTROL) },
            "ab\ncd!", Selection::caret(0) },
        KeyCase { "down_keeps_the_column_over_a_short_line", "abcdef\nab\nabcdef", 5,
            { press(Key::Down), press(Key::Down) }, "abcdef\nab\nabcdef", Selection::caret(15) },
        KeyCase { "up_from_the_first_line_goes_to_its_start", "abc\ndef", 2, { press(Key::Up) }, "abc\ndef",
            Selection::caret(0) },
        KeyCase { "shift_down_extends", "ab\ncd", 1, { press(Key::Down, SHIFT) }, "ab\ncd", { 1, 4 } },
        KeyCase { "tab_inserts_spaces_to_the_next_stop", "ab", 2, { press(Key::Tab) }, "ab  ", Selection::caret(4) },
        // A selection ending at a line's start leaves that line alone.
        KeyCase { "tab_indents_every_selected_line", "a\nb\nc", 0,
            { press(Key::Down, SHIFT), press(Key::Down, SHIFT), press(Key::Tab) }, "    a\n    b\nc", { 0, 11 } },
        KeyCase { "shift_tab_dedents", "    a\n  b", 0, { press(Key::End, CONTROL_SHIFT), press(Key::Tab, SHIFT) },
            "a\nb", { 0, 3 } },
        KeyCase { "control_a_then_typing_replaces_everything", "SELECT 1\nFROM t", 3,
            { chord('a', CONTROL), type("x") }, "x", Selection::caret(1) },
        KeyCase { "control_enter_is_left_to_the_holder", "SELECT 1", 8, { press(Key::Enter, CONTROL) }, "SELECT 1",
            Selection::caret(8) }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(EditorTest, UndoTakesBackTypingRunsAndRedoBringsThemBack)
{
    harness->type("SELECT");
    harness->type(" 1");
    harness->key(Key::Left);
    // Moving the caret ends a typing run, so "SELECT" and " 1" form one undo step and "0" forms
    // another.
    harness->type("0");
    EXPECT_EQ(editor->text(), "SELECT 01");
    harness->key('z', CONTROL);
    EXPECT_EQ(editor->text(), "SELECT 1");
    // Undo puts the caret back where the undone "0" was inserted.
    EXPECT_EQ(editor->selection(), Selection::caret(7));
    harness->key('z', CONTROL);
    EXPECT_EQ(editor->text(), "");
    // Ctrl+Shift+Z and Ctrl+Y both redo, one step each.
    harness->key('z', CONTROL_SHIFT);
    EXPECT_EQ(editor->text(), "SELECT 1");
    harness->key('y', CONTROL);
    EXPECT_EQ(editor->text(), "SELECT 01");
    // Consecutive backspaces merge into a single undo step.
    harness->key(Key::Backspace);
    harness->key(Key::Backspace);
    harness->key('z', CONTROL);
    EXPECT_EQ(editor->text(), "SELECT 01"); // both backspaces in one step
}

TEST_F(EditorTest, CutCopyAndPasteGoThroughTheClipboard)
{
    start_with("SELECT name FROM t", Selection::caret(11));
    harness->key(Key::Left, CONTROL_SHIFT);
    // Ctrl+Shift+Left from the end of "name" selects that word, which is then copied, pasted at
    // the end, and later cut.
    harness->key('c', CONTROL);
    harness->key(Key::End);
    harness->type(", ");
    harness->key('v', CONTROL);
    EXPECT_EQ(editor->text(), "SELECT name FROM t, name");
    harness->key(Key::Left, CONTROL_SHIFT);
    harness->key('x', CONTROL);
    EXPECT_EQ(editor->text(), "SELECT name FROM t, ");
    harness->key('v', CONTROL);
    // Pasting twice after the cut shows that cutting leaves the clipboard filled.
    harness->key('v', CONTROL);
    EXPECT_EQ(editor->text(), "SELECT name FROM t, namename");
}

TEST_F(EditorTest, PastedLineBreaksAndBrokenBytesAreCleanedUp)
{
    // A Context on the same host lets the test fill the clipboard as the program would. Both
    // "\r\n" and a lone "\r" become "\n", and the stray 0xFF byte is not passed through as is.
    Context context(harness->host());
    context.set_clipboard_text("a\r\nb\rc\xFF");
    harness->key('v', CONTROL);
    EXPECT_EQ(editor->text(), "a\nb\nc\xEF\xBF\xBD");
}

TEST_F(EditorTest, InputMethodComposesInlineThenCommits)
{
    start_with("SELECT ", Selection::caret(7));
    harness->run_frame();
    Rect const before = *harness->host().ime_cursor_rect();
    harness->preedit("ni");
    harness->run_frame();
    EXPECT_EQ(editor->text(), "SELECT "); // composing text is not in the buffer
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains("ni"));
    Rect const composing = *harness->host().ime_cursor_rect();
    // While composing, the caret rectangle moves right by exactly the width of "ni" measured at
    // size 13 in the code font.
    EXPECT_NEAR(composing.left - before.left, harness->text().measure("ni", 13, Font::Code).width, 1e-9);
    harness->commit_text("你");
    harness->run_frame();
    EXPECT_EQ(editor->text(), "SELECT 你");
    // The caret at 10 is the 7 bytes of "SELECT " plus the 3 bytes "你" takes in UTF-8.
    EXPECT_EQ(editor->selection(), Selection::caret(10));
    EXPECT_THAT(harness->scene().texts(), ::testing::Not(::testing::Contains("ni")));
    // A single undo removes the committed text, and the composing step leaves nothing else to
    // undo.
    harness->key('z', CONTROL);
    EXPECT_EQ(editor->text(), "SELECT ");
}

TEST_F(EditorTest, KeysAndTextReachOnlyAFocusedEditor)
{
    // Unfocused, the editor receives neither typed keys nor committed text, and the host reports
    // no text input; a click inside it restores both.
    editor->set_focused(false);
    harness->type("x");
    harness->commit_text("y");
    EXPECT_EQ(editor->text(), "");
    EXPECT_FALSE(harness->host().accepts_text_input());
    harness->click({ 30, 30 });
    EXPECT_TRUE(editor->is_focused());
    EXPECT_TRUE(harness->host().accepts_text_input());
}

TEST_F(EditorTest, AccessibilityShowsTheTextAndSetTextReplacesIt)
{
    editor->set_label("SQL editor");
    start_with("SELECT 1", Selection::caret(8));
    auto const tree = harness->access_tree();
    ASSERT_EQ(tree.children.size(), 1u);
    AccessNode const& node = tree.children[0];
    EXPECT_EQ(node.id, "sql-editor");
    EXPECT_EQ(node.role, AccessRole::TextInput);
    EXPECT_EQ(node.value, "SELECT 1");
    EXPECT_TRUE(node.states.focused);
    // The node is found by the id passed to the constructor, while the bridge reads it by the
    // label set above.
    EXPECT_TRUE(harness->invoke("sql-editor", { ActionKind::SetText, "SELECT 2" }));
    EXPECT_EQ(editor->text(), "SELECT 2");
    EXPECT_EQ(harness->bridge_value("SQL editor"), "SELECT 2");
    harness->key('z', CONTROL);
    EXPECT_EQ(editor->text(), "SELECT 1"); // a replacement is one undoable step
}

TEST_F(EditorTest, StateRestoresSelectionAndRejectsWhatDoesNotFit)
{
    // "é" takes bytes 7 and 8, so this selection ends right after it.
    start_with("SELECT é FROM t", { 2, 9 });
    std::string const state = editor->get_state();
    editor->set_selection(Selection::caret(0));
    editor->set_state(state);
    EXPECT_EQ(editor->selection(), (Selection { 2, 9 }));
    // Text that does not parse leaves the selection unchanged.
    editor->set_state("garbage");
    EXPECT_EQ(editor->selection(), (Selection { 2, 9 }));
    editor->set_state("8 900 0"); // inside "é", and past the end
    // An offset of 8, inside "é", moves back to 7, and 900 clamps to the text's 16-byte length.
    EXPECT_EQ(editor->selection(), (Selection { 7, 16 }));
    auto const review = editor->text_review();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->text, "SELECT é FROM t");
    EXPECT_EQ(review->selection_start, 7u);
    EXPECT_EQ(review->selection_end, 16u);
}

} // namespace
} // namespace vesk_ui
