/*
 * Tests three editor decisions: which SQL statements Run takes, which statement the editor tints,
 * and which token it flags for a server error. The test texts carry marks for the caret and
 * selection. unmark strips them and returns the clean text with the anchor and head offsets. Those
 * values go to statements_to_run, to split_statements with statement_to_mark, or to failure_place.
 * Each result is checked as a substring of the clean text, so every offset indexes the text after
 * the marks are removed.
 */
#include "failure_place.hpp"
#include "run_pick.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace db_client {
namespace {

// One row of the parameterised table; the naming lambda turns name into the test's name, so it
// must hold only letters, digits and underscores as gtest requires.
struct PickCase {
    char const* name;
    /// The editor's text: "|" marks the caret; "[" and "]" a selection, the caret at "]".
    char const* text;
    RunScope scope;
    // Expected statement texts in the order Run takes them, without their semicolons; an empty
    // list means there is nothing to run.
    std::vector<std::string> statements;
};

/// The text without its marks, and the anchor and head they stood for.
struct Marked {
    std::string text;
    // Anchor is where a selection starts and head is where the caret sits; the two are equal when
    // the text has only a caret.
    std::size_t anchor = 0;
    std::size_t head = 0;
};

// A selection is looked for first, so a text with "[" never treats a "|" as a caret. The "]" is
// found after "[" is erased, so its index already counts the removed character: "a[bc]d" becomes
// "abc]d", close is 3, and the result is "abcd" with anchor 1 and head 3.
Marked unmark(std::string text)
{
    Marked marked;
    if (auto const open = text.find('['); open != std::string::npos) {
        text.erase(open, 1);
        auto const close = text.find(']');
        text.erase(close, 1);
        marked = { text, open, close };
    } else {
        auto const caret = text.find('|');
        text.erase(caret, 1);
        marked = { text, caret, caret };
    }
    return marked;
}

class StatementsToRun : public testing::TestWithParam<PickCase> { };

TEST_P(StatementsToRun, PicksWhatRunTakes)
{
    Marked const marked = unmark(GetParam().text);
    // Every case is split with PostgreSQL rules, under which the dollar-quoted body stays one
    // statement despite its inner semicolon.
    auto const picked = statements_to_run(marked.text, marked.anchor, marked.head, SqlDialect::Postgres, GetParam().scope);
    std::vector<std::string> texts;
    for (auto const& statement : picked) {
        texts.push_back(statement.sql);
        // Each statement is where its offset says, so the caret can be put on it.
        EXPECT_EQ(marked.text.substr(statement.offset, statement.sql.size()), statement.sql);
    }
    EXPECT_EQ(texts, GetParam().statements) << GetParam().text;
}

using S = std::vector<std::string>;
// With ONE, a selection decides what runs if there is one, and otherwise the statement at the
// caret; with ALL, every statement in the selection runs, or the whole text if nothing is
// selected.
constexpr auto ONE = RunScope::Statement;
constexpr auto ALL = RunScope::Script;

INSTANTIATE_TEST_SUITE_P(Cases, StatementsToRun,
    testing::Values(PickCase { "only_statement_wherever_the_caret_is", "SELECT 1;\n\n|", ONE, S { "SELECT 1" } },
        PickCase { "statement_under_the_caret", "SELECT 1;\nSELECT |2;\nSELECT 3;", ONE, S { "SELECT 2" } },
        PickCase { "caret_after_the_semicolon", "SELECT 1;| SELECT 2;", ONE, S { "SELECT 1" } },
        PickCase { "semicolon_in_string", "SELECT ';|';\nSELECT 2", ONE, S { "SELECT ';'" } },
        PickCase { "dollar_quoted_body", "DO $$ BEGIN; |END $$;\nSELECT 2", ONE, S { "DO $$ BEGIN; END $$" } },
        PickCase { "comment_with_semicolon", "SELECT 1 /* ; */ + |1;\nSELECT 2", ONE, S { "SELECT 1 /* ; */ + 1" } },
        PickCase { "empty_statements_skipped", ";;\n|SELECT 2;;", ONE, S { "SELECT 2" } },
        PickCase { "nothing_to_run", "  -- a note\n|", ONE, S {} },
        PickCase { "selection_wins", "SELECT 1;\n[SELECT 2]; SELECT 3", ONE, S { "SELECT 2" } },
        PickCase { "selection_of_two", "[SELECT 1; SELECT 2]; SELECT 3", ONE, S { "SELECT 1", "SELECT 2" } },
        PickCase { "selection_of_blanks", "SELECT 1;[   ]SELECT 2", ONE, S {} },
        PickCase { "script", "SELECT 1;| SELECT 'a;b'; ; SELECT 3", ALL, S { "SELECT 1", "SELECT 'a;b'", "SELECT 3" } },
        PickCase { "script_of_a_selection", "SELECT 1; [SELECT 2; SELECT 3]", ALL, S { "SELECT 2", "SELECT 3" } }),
    [](auto const& info) { return std::string(info.param.name); });

// The editor tints what Run would take only where it is not plain: among several statements,
// without a selection.
TEST(StatementToMark, IsTheStatementRunTakesAmongSeveral)
{
    struct Case {
        char const* text;
        char const* marked;
    };
    // A tint appears only when the text holds several statements and nothing is selected; a single
    // statement, a selection, or text with only a comment all give an empty string.
    for (Case const& each : { Case { "SELECT 1;\nSELECT |2;\nSELECT 3;", "SELECT 2" }, Case { "SELECT 1;\n\n|", "" },
             Case { "SELECT 1;\n[SELECT 2]; SELECT 3", "" }, Case { "  -- a note\n|", "" },
             Case { "SELECT ';';\nSELECT 2|", "SELECT 2" } }) {
        Marked const marked = unmark(each.text);
        auto const statements = split_statements(marked.text, SqlDialect::Postgres);
        auto const range = statement_to_mark(statements, marked.text, marked.anchor, marked.head);
        // The range is half-open, [first, second), in clean-text offsets.
        std::string const shown = range ? marked.text.substr(range->first, range->second - range->first) : "";
        EXPECT_EQ(shown, each.marked) << each.text;
    }
}

// The editor flags the token where the server placed an error, only while the statement
// still stands where it was taken from.
TEST(FailurePlace, IsTheTokenTheServerNamed)
{
    std::string const text = "SELECT 1;\nSELECT * FROM \"tr ks\" WHERE x = 'it''s';\n";
    // The second statement starts after the 10 characters of "SELECT 1;\n", so second is 10.
    std::size_t const second = text.find("SELECT *");
    std::string const statement = "SELECT * FROM \"tr ks\" WHERE x = 'it''s'";
    struct Case {
        std::optional<std::size_t> error_offset;
        char const* flagged;
    };
    // Error offsets count from the start of the statement. 14 is the opening quote of "tr ks" and
    // 17 falls inside it, so both flag the whole quoted name. 34 falls inside the string literal.
    // An offset at or past the statement's end flags its last token, and no offset flags nothing.
    for (Case const& each : { Case { 14, "\"tr ks\"" }, Case { 17, "\"tr ks\"" }, Case { 34, "'it''s'" },
             Case { statement.size(), "'it''s'" }, Case { 400, "'it''s'" }, Case { std::nullopt, "" } }) {
        StatementFailure const failure { { statement, second }, each.error_offset, true };
        auto const place = failure_place(text, failure, SqlDialect::Postgres);
        std::string const flagged = place ? text.substr(place->first, place->second - place->first) : "";
        EXPECT_EQ(flagged, each.flagged) << each.error_offset.value_or(0);
    }
    // Shifted by one character, the stored statement no longer matches the editor text at its
    // offset, so no place is given.
    StatementFailure const moved { { statement, second + 1 }, 14, true };
    EXPECT_FALSE(failure_place(text, moved, SqlDialect::Postgres)) << "the text changed since it ran";
    // With the last field false, no place is given even though offset 0 holds a statement.
    StatementFailure const elsewhere { { "SELECT 2", 0 }, 7, false };
    EXPECT_FALSE(failure_place(text, elsewhere, SqlDialect::Postgres)) << "run from outside the editor";
}

} // namespace
} // namespace db_client
