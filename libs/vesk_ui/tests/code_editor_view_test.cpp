// The code editor's view in a window: soft wrap, content height, scrolling, pointer selection,
// highlighting colours, and drawing inside another widget's rectangle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vesk_ui/code_editor.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"
#include "vesk_ui/theme.hpp"

namespace vesk_ui {
namespace {

using editing::Selection;

// Held with Home and End, this modifier moves the caret to the start or the end of the whole text;
// the scroll checks below depend on that.
constexpr Modifiers CONTROL { .control = true };

// Joins `count` lines "SELECT n;" with newlines and adds no trailing one. For example, 3 gives
// "SELECT 0;\nSELECT 1;\nSELECT 2;", and 100 ends with "SELECT 99;".
std::string numbered_lines(int count)
{
    std::string text;
    for (int line = 0; line < count; ++line)
        text += (line == 0 ? "" : "\n") + std::string("SELECT ") + std::to_string(line) + ";";
    return text;
}

class EditorViewTest : public ::testing::Test {
protected:
    // Keeps a raw pointer before ownership moves into the harness, so `editor` stays valid exactly
    // as long as `harness` holds a value. The 400 × 300 default is the width and height that the
    // wrap and scroll numbers in the tests assume.
    explicit EditorViewTest(Size window = { 400, 300 })
    {
        auto made = std::make_unique<CodeEditor>("sql-editor");
        editor = made.get();
        harness.emplace(std::move(made), window);
    }

    // Dereferences the optional. Tests call this right after construction, so the editor must
    // already have measured a line by then.
    double line_height() const { return *editor->measured_line_height(); }
    // The width of one monospace character at the editor's default size; columns are multiplied by
    // it to get x offsets.
    double cell() const { return harness->text().monospace_advance(CodeEditor::DEFAULT_FONT_SIZE); }
    /// A point on the left part of the character at `column` of visual row `row`: the caret goes before it.
    Point at(std::size_t row, double column) const
    {
        // Row 1, column 4 gives x = PADDING_X + 4.2 cells and y = PADDING_Y + 1.5 line heights.
        // Subtracting the scroll offset turns content coordinates into window coordinates.
        return { CodeEditor::PADDING_X + (column + 0.2) * cell(),
            CodeEditor::PADDING_Y + (double(row) + 0.5) * line_height() - editor->scroll_offset() };
    }

    CodeEditor* editor = nullptr;
    std::optional<testing::Harness> harness;
};

TEST_F(EditorViewTest, LongLinesWrapAtTheWidthAndContentHeightFollowsTheRows)
{
    // Even an empty text has one line, so the height is one row plus padding above and below.
    double const height = line_height();
    EXPECT_DOUBLE_EQ(editor->content_height(), height + 2 * CodeEditor::PADDING_Y); // one empty line
    // How many whole cells fit in 400 px, after padding on both sides and room for the caret.
    std::size_t const columns = std::size_t((400 - 2 * CodeEditor::PADDING_X - CodeEditor::CARET_WIDTH) / cell());
    std::string words;
    // "name, " is 6 characters, so the text ends between 2·columns + 5 and 2·columns + 10
    // characters long, which is more than two rows but not past the third.
    while (words.size() < 2 * columns + 5)
        words += "name, ";
    editor->set_text(words);
    // take_changed reports the edit once and then clears, so the second call is false.
    EXPECT_TRUE(editor->take_changed());
    EXPECT_FALSE(editor->take_changed());
    EXPECT_DOUBLE_EQ(editor->content_height(), 3 * height + 2 * CodeEditor::PADDING_Y);

    // Rows break after a space, never inside "name,".
    harness->run_frame();
    for (std::string const& run : harness->scene().texts())
        EXPECT_THAT(run, ::testing::StartsWith("name,")) << run;

    // Focuses the editor; Ctrl+End then goes to the end of the text, and Enter adds an empty
    // fourth line.
    harness->click({ 20, 10 });
    harness->key(Key::End, CONTROL);
    harness->key(Key::Enter);
    EXPECT_DOUBLE_EQ(editor->content_height(), 4 * height + 2 * CodeEditor::PADDING_Y);
    // At 200 px fewer columns fit, so the same words rewrap into more than six rows.
    harness->resize({ 200, 300 });
    EXPECT_GT(editor->content_height(), 6 * height);
}

TEST_F(EditorViewTest, WheelScrollsAndTheCaretIsKeptInView)
{
    editor->set_text(numbered_lines(100));
    harness->click({ 20, 10 });
    harness->key(Key::Home, CONTROL);
    EXPECT_EQ(editor->scroll_offset(), 0);
    // A negative vertical delta scrolls down: two notches move 2 · WHEEL_LINES lines.
    harness->wheel({ 100, 100 }, 0, -2); // two notches down
    EXPECT_DOUBLE_EQ(editor->scroll_offset(), 2 * CodeEditor::WHEEL_LINES * line_height());
    // An oversized upward delta is clamped at the top, offset 0.
    harness->wheel({ 100, 100 }, 0, 50);
    EXPECT_EQ(editor->scroll_offset(), 0);

    harness->key(Key::End, CONTROL);
    double const bottom = editor->content_height() - 300;
    // Keeping the last line in view clamps the offset at content height minus the 300 px window.
    EXPECT_DOUBLE_EQ(editor->scroll_offset(), bottom);
    harness->run_frame();
    EXPECT_THAT(harness->scene().texts(), ::testing::Contains("99"));
    EXPECT_THAT(harness->scene().texts(), ::testing::Not(::testing::Contains("0")));

    harness->key(Key::PageUp);
    std::size_t const page = std::size_t((300 - 2 * CodeEditor::PADDING_Y) / line_height()) - 1;
    EXPECT_EQ(editor->session().buffer().line_of(editor->selection().head), 99 - page);
}

TEST_F(EditorViewTest, ClicksPlaceTheCaretAndSelectWordsAndLines)
{
    editor->set_text("SELECT name, price\nFROM tracks");
    harness->run_frame();
    harness->click(at(0, 8));
    EXPECT_EQ(editor->selection(), Selection::caret(8));
    harness->click(at(1, 1), PointerButton::Left, { .shift = true });
    // Shift keeps the anchor at 8 and moves the head to 19 + 1 = 20.
    EXPECT_EQ(editor->selection(), (Selection { 8, 20 }));

    harness->double_click(at(0, 9));
    // A double click at column 9 selects the word "name", offsets 7 to 11.
    EXPECT_EQ(editor->selection(), (Selection { 7, 11 }));
    harness->click(at(0, 9)); // the third click, soon after: the whole line
    // The whole line, newline included, runs from 0 to 19.
    EXPECT_EQ(editor->selection(), (Selection { 0, 19 }));
    harness->advance(std::chrono::seconds(1));
    harness->click(at(0, 9)); // later: a single click again
    EXPECT_EQ(editor->selection(), Selection::caret(9));

    harness->press(at(0, 2));
    harness->move_pointer(at(1, 4));
    harness->release(at(1, 4));
    // A drag runs from the press at 2 to the release at 19 + 4 = 23.
    EXPECT_EQ(editor->selection(), (Selection { 2, 23 }));
    harness->click({ 200, 250 }); // below the text: its end
    EXPECT_EQ(editor->selection(), Selection::caret(30));
}

TEST_F(EditorViewTest, TokensAreDrawnInTheirColours)
{
    // Covers a keyword, an identifier, a string with a doubled quote, a line comment, a block
    // comment over two lines, and a number.
    editor->set_text("SELECT name, 'it''s' FROM t -- done\n/* a\nb */ 42");
    harness->run_frame();
    Colors const& colors = harness->host().theme().colors;
    std::vector<std::pair<std::string, Color>> runs;
    for (auto const& command : harness->scene().commands()) {
        if (auto const* run = std::get_if<scene::TextRun>(&command))
            runs.emplace_back(run->text, run->color);
    }
    using Run = std::pair<std::string, Color>;
    // The doubled quote stays inside a single string run, and the block comment is drawn as one
    // muted run for each line.
    EXPECT_THAT(runs,
        ::testing::ElementsAre(Run { "SELECT", colors.accent }, Run { "name,", colors.text },
            Run { "'it''s'", colors.kind_b }, Run { "FROM", colors.accent }, Run { "t", colors.text },
            Run { "-- done", colors.muted }, Run { "/* a", colors.muted }, Run { "b */", colors.muted },
            Run { "42", colors.kind_a }));
}

/// A widget that holds an editor as a field, places it in the lower half of itself, passes it
/// events and draws it there, as a workspace holds its query editor.
class EditorHolder : public Widget {
public:
    std::string_view type_name() const override { return "EditorHolder"; }
    void apply_layout(Context& context, Rect rect) override
    {
        Widget::apply_layout(context, rect);
        // Inset 50 px on both sides, from the vertical centre down. In the 400 × 300 window this
        // gives x 50–350 and y 150–300.
        editor.apply_layout(context, { rect.left + 50, rect.center().y, rect.right - 50, rect.bottom });
    }
    void draw(DrawContext& context) override { editor.draw_embedded(context, editor.rect()); }
    bool handle_event(Context& context, Event const& event) override
    {
        // A press inside the editor's rect focuses it and a press elsewhere unfocuses it; every
        // event is still passed on.
        if (auto const* press = std::get_if<PointerPress>(&event))
            editor.set_focused(editor.rect().contains(press->position));
        return editor.handle_event(context, event);
    }
    // Forwarded so that the host sends typing and the IME position to the embedded editor.
    bool accepts_text_input() const override { return editor.accepts_text_input(); }
    std::optional<Rect> ime_cursor_rect() const override { return editor.ime_cursor_rect(); }

    CodeEditor editor { "sql-editor", widget::code_editor::Language::Sql, "SELECT 1" };
};

TEST(EmbeddedEditor, TakesInputAndDrawsInsideItsRectangle)
{
    testing::Harness harness(std::make_unique<EditorHolder>(), { 400, 300 });
    CodeEditor& editor = harness.root_as<EditorHolder>().editor;
    // (10, 10) lies outside the lower half, so the editor loses focus and the "x" is dropped.
    harness.click({ 10, 10 });
    harness.type("x");
    EXPECT_EQ(editor.text(), "SELECT 1"); // outside the editor: not focused
    // This point lies past the end of "SELECT 1" on the editor's first row, so typing appends.
    harness.click({ 60 + CodeEditor::PADDING_X + 100, 160 });
    harness.type(" + 1");
    EXPECT_EQ(editor.text(), "SELECT 1 + 1");
    EXPECT_TRUE(editor.take_changed());
    harness.run_frame();
    for (auto const& command : harness.scene().commands()) {
        if (auto const* run = std::get_if<scene::TextRun>(&command)) {
            // Every text run stays at or beyond the editor's top-left corner (50, 150).
            EXPECT_GE(run->origin.x, 50);
            EXPECT_GE(run->origin.y, 150);
        }
    }
    Rect const caret = *harness.host().ime_cursor_rect();
    EXPECT_GE(caret.top, 150);
    // The caret sits to the right of the editor's left edge plus the width of "SELECT 1 + ".
    EXPECT_GT(caret.left, 50 + harness.text().measure("SELECT 1 + ", 13, Font::Code).width);
}

} // namespace
} // namespace vesk_ui
