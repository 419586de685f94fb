// The editing logic without a window: buffer, motions, undo runs, differences, wrapping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "vesk_ui/editing/edit_session.hpp"
#include "vesk_ui/editing/line_geometry.hpp"
#include "vesk_ui/editing/motion.hpp"
#include "vesk_ui/editing/selection_drag.hpp"
#include "vesk_ui/editing/text_changes.hpp"
#include "vesk_ui/editing/utf8.hpp"

namespace vesk_ui::editing {
namespace {

using ::testing::ElementsAre;

// Copies each line into its own string so whole line sets can be compared with ElementsAre.
std::vector<std::string> lines_of(TextBuffer const& buffer)
{
    std::vector<std::string> lines;
    for (std::size_t index = 0; index < buffer.line_count(); ++index)
        lines.emplace_back(buffer.line(index));
    return lines;
}

TEST(TextBuffer, LineIndexFollowsEditsThatAddAndRemoveBreaks)
{
    TextBuffer buffer("SELECT 1\nFROM t\nWHERE x");
    // The edit reports the first line it touches, 0, and how many lines the touched span covered
    // before and after: two lines joined into one.
    AppliedEdit const joined = buffer.apply({ 8, 6, " " }); // "\nFROM " → " "
    EXPECT_THAT(lines_of(buffer), ElementsAre("SELECT 1 t", "WHERE x"));
    EXPECT_EQ(joined.removed_text, "\nFROM ");
    EXPECT_EQ(joined.line, 0u);
    EXPECT_EQ(joined.old_lines, 2u);
    EXPECT_EQ(joined.new_lines, 1u);

    // On "SELECT 1 t\nWHERE x", offset 10 is the one break; replacing it with two breaks and an
    // indent turns two touched lines into three.
    AppliedEdit const split = buffer.apply({ 10, 1, "\n\n  " });
    EXPECT_THAT(lines_of(buffer), ElementsAre("SELECT 1 t", "", "  WHERE x"));
    EXPECT_EQ(split.line, 0u);
    EXPECT_EQ(split.old_lines, 2u);
    EXPECT_EQ(split.new_lines, 3u);
    // The end offset belongs to the last line. Offset 11 is the start of the empty middle line,
    // and line_end(0) is 10, stopping before the break.
    EXPECT_EQ(buffer.line_of(buffer.size()), 2u);
    EXPECT_EQ(buffer.line_of(11), 1u);
    EXPECT_EQ(buffer.line_end(0), 10u);

    // Removing all text still leaves one empty line, not zero lines.
    buffer.apply({ 0, buffer.size(), "" });
    EXPECT_THAT(lines_of(buffer), ElementsAre(""));
}

// `from` and `expected` are byte offsets. `name` also becomes the test's name through the lambda
// at the end of the instantiation, so each must be unique.
struct MotionCase {
    std::string_view name;
    std::string_view text;
    std::size_t from;
    Motion motion;
    std::size_t expected;
};

class Motions : public ::testing::TestWithParam<MotionCase> { };

TEST_P(Motions, LandWhereAnEditorWould)
{
    auto const& c = GetParam();
    EXPECT_EQ(textual_target(c.text, c.from, c.motion), c.expected);
}

// Offsets count bytes. In "x été" each é is two bytes, so the end is 7 and a word left lands at 2;
// in "a€" the € spans three bytes, so left from 4 lands on 1. In "x\n    SELECT" Home from 10
// stops at the indent end, 6, and from 6 goes on to the line start, 2.
INSTANTIATE_TEST_SUITE_P(Editing, Motions,
    ::testing::Values(MotionCase { "word_right_to_word_end", "SELECT name FROM", 0, Motion::WordRight, 6 },
        MotionCase { "word_right_skips_spaces", "SELECT name FROM", 6, Motion::WordRight, 11 },
        MotionCase { "word_right_stops_at_punctuation", "a.b, c", 1, Motion::WordRight, 2 },
        MotionCase { "word_right_stops_before_a_break", "ab  \ncd", 2, Motion::WordRight, 4 },
        MotionCase { "word_right_crosses_a_break", "ab\ncd", 2, Motion::WordRight, 3 },
        MotionCase { "word_left_to_word_start", "SELECT name", 9, Motion::WordLeft, 7 },
        MotionCase { "word_left_crosses_a_break", "ab\ncd", 3, Motion::WordLeft, 2 },
        MotionCase { "word_left_over_multibyte_word", "x été", 7, Motion::WordLeft, 2 },
        MotionCase { "left_over_multibyte", "a€", 4, Motion::Left, 1 },
        MotionCase { "right_over_multibyte", "a€b", 1, Motion::Right, 4 },
        MotionCase { "home_goes_to_indent", "x\n    SELECT", 10, Motion::LineStart, 6 },
        MotionCase { "home_again_goes_to_column_0", "x\n    SELECT", 6, Motion::LineStart, 2 },
        MotionCase { "end_of_line", "ab\ncd", 0, Motion::LineEnd, 2 },
        MotionCase { "document_end", "ab\ncd", 0, Motion::DocumentEnd, 5 }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(SelectionDrag, DoubleAndTripleClickUnitsGrowByWholeUnits)
{
    std::string_view const text = "SELECT name, price\nFROM tracks";
    // A word unit at an offset inside "name" (9) or at its end (11) is the same span 7 to 11. A
    // line unit includes its break: the first line is 0 to 19, and the last line, 19 to 30, runs
    // to the end.
    EXPECT_EQ(unit_at(text, 9, SelectUnit::Word), (Selection { 7, 11 }));
    EXPECT_EQ(unit_at(text, 11, SelectUnit::Word), (Selection { 7, 11 })); // at a word's end
    EXPECT_EQ(unit_at(text, 3, SelectUnit::Line), (Selection { 0, 19 }));   // with its break
    EXPECT_EQ(unit_at(text, 22, SelectUnit::Line), (Selection { 19, 30 }));
    // Dragging grows by whole words. Forward to 15 reaches the end of "price", 18. Backward to 2
    // keeps the original word's far end, 11, as the first value and puts the second at the start
    // of "SELECT", 0.
    SelectionDrag const words { SelectUnit::Word, { 7, 11 } };
    EXPECT_EQ(words.to(text, 15), (Selection { 7, 18 }));
    EXPECT_EQ(words.to(text, 2), (Selection { 11, 0 }));
}

TEST(Utf8, IllFormedInputBecomesReplacementCharacters)
{
    EXPECT_EQ(to_valid_utf8("a\xC3\xA9"), "a\xC3\xA9");
    EXPECT_EQ(to_valid_utf8("a\xC3"), "a\xEF\xBF\xBD");                // cut short
    EXPECT_EQ(to_valid_utf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong
    EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // surrogate
    // Counts and offsets differ once characters are multibyte. "a€𝄞" holds 8 bytes but 3 scalars;
    // the third scalar starts at byte 4; byte 3 lies inside €, so the floor boundary is its start,
    // 1.
    EXPECT_EQ(count_scalars("a€𝄞"), 3u);
    EXPECT_EQ(count_scalars("-- crème brûlée: 𝄞 and €, in a line longer than eight bytes"), 59u);
    EXPECT_EQ(offset_of_scalar("a€𝄞", 2), 4u);
    EXPECT_EQ(floor_boundary("a€", 3), 1u);
}

// ---- Undo

class SessionTest : public ::testing::Test {
protected:
    // Sends one Typing edit per char, so tests see how consecutive typing is merged into undo
    // runs.
    void type(std::string_view text)
    {
        for (char c : text)
            session.replace_selection(std::string(1, c), EditKind::Typing);
    }
    void backspace()
    {
        std::size_t const head = session.selection().head;
        // Deletes the one byte before the caret and leaves the caret there. The caret must be
        // above 0.
        session.replace(head - 1, head, "", EditKind::DeleteBackward, Selection::caret(head - 1));
    }

    EditSession session;
};

TEST_F(SessionTest, TypingRunsUndoAsOneStepAndMovingEndsARun)
{
    type("SELECT");
    type(" 1");
    session.select(Selection::caret(0));
    type("-- ");
    EXPECT_EQ(session.text(), "-- SELECT 1");
    // "SELECT" and " 1" merge into one run, and moving the caret ends it, so "-- " is a second
    // run: depth 2.
    EXPECT_EQ(session.history().undo_depth(), 2u);
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.text(), "SELECT 1");
    // Undoing a run restores the caret to where that run began, 0. Redoing both runs puts it after
    // "-- ", at 3.
    EXPECT_EQ(session.selection(), Selection::caret(0));
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.text(), "");
    EXPECT_FALSE(session.undo());
    ASSERT_TRUE(session.redo());
    ASSERT_TRUE(session.redo());
    EXPECT_EQ(session.text(), "-- SELECT 1");
    EXPECT_EQ(session.selection(), Selection::caret(3));
}

TEST_F(SessionTest, DeletingIsItsOwnRunAndANewEditClearsRedo)
{
    type("abcd");
    backspace();
    backspace();
    EXPECT_EQ(session.text(), "ab");
    // The two backspaces form their own run apart from the typing, so the first undo brings back
    // "abcd" and the second empties the text.
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.text(), "abcd");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.text(), "");
    ASSERT_TRUE(session.redo());
    // After the redo the caret follows "abcd", so "x" is appended, and this new edit discards the
    // redo that was left.
    type("x");
    EXPECT_FALSE(session.redo());
    EXPECT_EQ(session.text(), "abcdx");
}

TEST_F(SessionTest, RemoteEditsMoveTheHistoryOrDropWhatTheyOverlap)
{
    type("SELECT a");
    session.select(Selection::caret(0));
    type("-- ");
    // Someone inserts before our second run and appends after everything.
    TextEdit const inserted[] { { 11, 0, ";" }, { 0, 0, "/**/" } };
    session.apply_remote(inserted);
    EXPECT_EQ(session.text(), "/**/-- SELECT a;");
    // The caret was at 3, after "-- "; the four bytes inserted in front shift it to 7. The undo
    // then removes "-- " at its shifted place.
    EXPECT_EQ(session.selection(), Selection::caret(7));
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.text(), "/**/SELECT a;");
    // Someone deletes a character the first run typed: that run can no longer be undone.
    TextEdit const deleted[] { { 11, 1, "" } };
    session.apply_remote(deleted);
    EXPECT_FALSE(session.undo());
    EXPECT_EQ(session.text(), "/**/SELECT ;");
}

// ---- Differences

void expect_changes_rebuild(std::string const& before, std::string const& after)
{
    TextBuffer buffer(before);
    // Edits are applied in the order text_changes returns them.
    for (TextEdit const& edit : text_changes(before, after))
        buffer.apply(edit);
    ASSERT_EQ(buffer.text(), after) << "from \"" << before << "\"";
}

TEST(TextChanges, SeparateChangesStaySeparateSoCaretsBetweenThemKeepTheirCharacter)
{
    std::string const before = "SELECT name FROM tracks WHERE id = 1";
    std::string const after = "SELECT t.name FROM tracks WHERE id = 2";
    auto const edits = text_changes(before, after);
    ASSERT_EQ(edits.size(), 2u);
    // Edits come from the end backwards: "1" at byte 35 becomes "2", then "t." is inserted at 7.
    // Applying the later edit first leaves the earlier offset valid.
    EXPECT_EQ(edits[0], (TextEdit { 35, 1, "2" })); // last first
    EXPECT_EQ(edits[1], (TextEdit { 7, 0, "t." }));
    std::size_t caret = before.find("FROM");
    // "FROM" starts at 12 before; mapping through both edits moves it by the two inserted bytes to
    // 14, where "FROM" starts in the new text.
    for (TextEdit const& edit : edits)
        caret = map_offset(caret, edit);
    EXPECT_EQ(after.substr(caret, 4), "FROM");
    EXPECT_TRUE(text_changes(before, before).empty());
}

TEST(TextChanges, EditsRebuildTheNewTextForRandomChanges)
{
    // The fixed seed makes all 300 rounds repeat from run to run.
    std::mt19937 random(11);
    // Mixes one to four byte characters and line breaks, so edits cross multibyte characters and
    // lines.
    std::string const alphabet[] = { "a", "b", " ", "\n", "é", "€", "𝄞" };
    auto const random_text = [&](std::size_t length) {
        std::string text;
        for (std::size_t index = 0; index < length; ++index)
            text += alphabet[random() % std::size(alphabet)];
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        std::string const before = random_text(random() % 40);
        std::string after = before;
        // `random() % 4` gives 0 to 3, so the loop makes one to four replacements.
        for (int change = int(random() % 4); change >= 0; --change) {
            // Both ends of each replaced span are floored to character boundaries, so no
            // replacement splits a character.
            std::size_t const at = floor_boundary(after, random() % (after.size() + 1));
            std::size_t const end = floor_boundary(after, at + random() % 6);
            after.replace(at, end - at, random_text(random() % 4));
        }
        expect_changes_rebuild(before, after);
    }
}

TEST(TextChanges, EnclosingChangeKeepsWholeCharactersAtBothEnds)
{
    // "é" and "è" share their first byte; the change must still cover whole characters.
    EXPECT_EQ(enclosing_change("aéb", "aèb"), (TextEdit { 1, 2, "è" }));
    // The common first byte of é and è is not counted as shared, so the edit covers all of é:
    // offset 1, length 2. Equal texts give an empty edit at the end, offset 2.
    EXPECT_EQ(enclosing_change("xé", "yé"), (TextEdit { 0, 1, "y" }));
    EXPECT_EQ(enclosing_change("ab", "ab"), (TextEdit { 2, 0, "" }));
    std::string const long_text(100000, 'x');
    // The removed "a" lies between 100000-byte runs of x; the edit starts after the whole common
    // prefix, at 100000, on inputs over 200000 bytes.
    EXPECT_EQ(enclosing_change(long_text + "a" + long_text, long_text + long_text), (TextEdit { 100000, 1, "" }));
}

// ---- Wrapping

TEST(Wrap, BreaksAfterSpacesCutsLongWordsAndLetsSpacesHang)
{
    // Every character is 10 wide, so the row widths below count characters times 10. The results
    // are the byte offsets where rows start.
    LineGeometry const ten = LineGeometry::uniform(0, 10);
    auto const rows = [&](std::string_view line, double width) {
        LineGeometry geometry = ten;
        // The geometry's length is set to the line being wrapped.
        geometry.length = line.size();
        return wrap_rows(line, geometry, width);
    };
    EXPECT_THAT(rows("SELECT name FROM t", 200), ElementsAre(0u));
    // At 120, "SELECT name " (12 characters) fits exactly. At 110 only "SELECT name" fits, yet the
    // break stays at 12 because the trailing space may hang past the edge.
    EXPECT_THAT(rows("SELECT name FROM t", 120), ElementsAre(0u, 12u));  // "SELECT name " | "FROM t"
    EXPECT_THAT(rows("SELECT name FROM t", 110), ElementsAre(0u, 12u));  // the space hangs
    // A word with no space is cut every 4 characters at width 40. A width below one character
    // still places one character per row, and an empty line has one row at 0.
    EXPECT_THAT(rows("abcdefghij", 40), ElementsAre(0u, 4u, 8u));
    EXPECT_THAT(rows("ab", 5), ElementsAre(0u, 1u)); // a character per row at least
    EXPECT_THAT(rows("", 40), ElementsAre(0u));
}

} // namespace
} // namespace vesk_ui::editing
