// The primary selection on a real X server (run under Xvfb): selected text is offered to other
// programs, the middle button pastes it, and a masked input offers nothing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "vesk_ui/code_editor.hpp"
#include "vesk_ui/testing/harness.hpp"
#include "vesk_ui/text_input.hpp"

namespace vesk_ui {
namespace {

// Reads the X PRIMARY selection straight from Qt, past the widget Context, so the test sees what
// other programs would.
QString primary_selection() { return QGuiApplication::clipboard()->text(QClipboard::Selection); }

// A minimal root, so the harness has something to host.
struct Blank : Widget {
    std::string_view type_name() const override { return "Blank"; }
};

TEST(PrimarySelection, WidgetsReachTheServersSelection)
{
    testing::Harness harness(std::make_unique<Blank>(), { 100, 100 });
    // Qt reports selection support only where a primary selection exists, as on X11; elsewhere the
    // test stops here.
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection()) << "this test needs an X server";
    Context context(harness.host());
    context.set_primary_selection("SELECT 1");
    EXPECT_EQ(primary_selection(), "SELECT 1");
    QGuiApplication::clipboard()->setText("from elsewhere", QClipboard::Selection);
    EXPECT_EQ(context.primary_selection_text(), "from elsewhere");
    EXPECT_EQ(context.clipboard_text(), ""); // the clipboard is another thing
}

TEST(PrimarySelection, TheEditorOffersWhatIsSelectedAndPastesWithTheMiddleButton)
{
    auto made = std::make_unique<CodeEditor>("sql-editor", widget::code_editor::Language::Sql, "SELECT name FROM t");
    CodeEditor& editor = *made;
    testing::Harness harness(std::move(made), { 400, 200 });
    // Positions come from the monospace advance. At 8.5 cells the click lands inside "name"
    // (columns 7..10), and 5 px below the top padding is within the first line.
    double const cell = harness.text().monospace_advance(CodeEditor::DEFAULT_FONT_SIZE);
    double const row = CodeEditor::PADDING_Y + 5;
    harness.double_click({ CodeEditor::PADDING_X + 8.5 * cell, row });
    EXPECT_EQ(primary_selection(), "name");
    // Ctrl+Shift+Right extends the selection by a word, and the new selection is offered at once.
    harness.key(Key::Right, { .shift = true, .control = true });
    EXPECT_EQ(primary_selection(), "name FROM");

    QGuiApplication::clipboard()->setText("price, ", QClipboard::Selection);
    // 7.2 cells lies nearest the boundary before column 7, so the middle press inserts there,
    // ahead of "name".
    harness.press({ CodeEditor::PADDING_X + 7.2 * cell, row }, PointerButton::Middle);
    EXPECT_EQ(editor.text(), "SELECT price, name FROM t");
}

TEST(PrimarySelection, AMaskedInputOffersNothing)
{
    auto made = std::make_unique<TextInput>("db_connection_password", "s3cret");
    TextInput& input = *made;
    input.set_masked(true);
    testing::Harness harness(std::move(made), { 300, 40 });
    QGuiApplication::clipboard()->setText("before", QClipboard::Selection);
    harness.double_click({ 30, 20 });
    // A double-click in the masked input still selects all six characters.
    EXPECT_EQ(input.selection(), (editing::Selection { 0, 6 }));
    // Select-all and Shift+Home both select text, but while masked neither offers it, so PRIMARY
    // keeps "before".
    harness.key('a', { .control = true });
    harness.key(Key::Home, { .shift = true });
    EXPECT_EQ(primary_selection(), "before");
    input.set_masked(false);
    harness.key('a', { .control = true });
    EXPECT_EQ(primary_selection(), "s3cret"); // the same steps do offer a plain text
}

} // namespace
} // namespace vesk_ui
