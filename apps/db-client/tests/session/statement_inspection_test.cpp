/*
 * Parameterised cases check when needs_confirmation asks before running SQL, and two helpers it is
 * tested alongside are checked directly. strip_literals_and_comments blanks quoted text and
 * comments, and keyword_tokens splits what remains into uppercase ASCII words.
 */
#include "statement_inspection.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

// name becomes each instance's test-name suffix through the lambda at the end of the
// instantiation, so it must be unique and made of letters, digits and underscores.
struct Case {
    char const* name;
    char const* sql;
    bool confirm;
};

class NeedsConfirmation : public testing::TestWithParam<Case> { };

TEST_P(NeedsConfirmation, Decides)
{
    EXPECT_EQ(needs_confirmation(GetParam().sql), GetParam().confirm) << GetParam().sql;
}

// A single plain SELECT passes. Several statements, empty or blank input, WITH, and any keyword
// token such as DELETE or UPDATE require confirmation. Quoted strings, comments and quoted
// identifiers are blanked first. Dollar-quoted bodies are not blanked, and an underscore splits
// "create_time" so that CREATE appears as a token.
INSTANTIATE_TEST_SUITE_P(Cases, NeedsConfirmation,
    testing::Values(Case { "plain_select", "SELECT * FROM tracks", false }, Case { "trailing_semicolon", "select 1;", false },
        Case { "empty_pieces", "SELECT 1 ; ; ", false }, Case { "two_statements", "SELECT 1; SELECT 2", true },
        Case { "empty", "", true }, Case { "blank", " \n\t ", true }, Case { "quoted_semicolon", "SELECT ';' AS semi", false },
        Case { "quoted_keyword", "SELECT 'DROP TABLE x'", false }, Case { "line_comment", "SELECT 1 -- drop it", false },
        Case { "block_comment", "SELECT /* delete */ 1", false }, Case { "created_column", "SELECT created_at FROM t", false },
        Case { "underscore_separates", "SELECT create_time FROM t", true },
        Case { "update_in_name", "SELECT last_update FROM t", true },
        Case { "with_first", "WITH x AS (SELECT 1) SELECT * FROM x", true },
        Case { "explain_delete", "explain delete from t", true }, Case { "mixed_case_update", "uPdAtE t SET a = 1", true },
        Case { "doubled_quote", "SELECT 'it''s'", false }, Case { "unterminated_quote", "SELECT 'unterminated", false },
        Case { "only_number", "123", true }, Case { "dollar_body", "CREATE FUNCTION f() AS $$ DROP TABLE t $$", true },
        Case { "select_dollar_drop", "SELECT $$ DROP $$", true }, Case { "quoted_identifier", "SELECT \"delete\" FROM t", false },
        Case { "comment_hides_second", "SELECT 1 /* ; SELECT 2 */", false },
        Case { "comment_then_statement", "-- note\nSELECT 1", false }, Case { "only_comment", "-- nothing", true },
        Case { "insert_after_comment", "/* x */ INSERT INTO t VALUES (1)", true }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(StripLiteralsAndComments, ReplacesSectionsWithOneSpace)
{
    // "a 'b''c' d" keeps the spaces on either side and adds one for the literal, giving three
    // spaces. A line comment also takes its newline.
    EXPECT_EQ(strip_literals_and_comments("a 'b''c' d"), "a   d");
    EXPECT_EQ(strip_literals_and_comments("a -- c\nb"), "a  b");
    EXPECT_EQ(strip_literals_and_comments("a -- to the end"), "a ");
    EXPECT_EQ(strip_literals_and_comments("a /* x */ b /* open"), "a   b ");
    EXPECT_EQ(strip_literals_and_comments("a - b / c \\ `x` \"y\""), "a - b / c \\    ");
    EXPECT_EQ(strip_literals_and_comments("é 'ü' ñ"), "é   ñ");
}

TEST(KeywordTokens, SplitsOnEverythingButAsciiLetters)
{
    // Tokens are uppercased and split on anything that is not an ASCII letter, including digits,
    // underscores and the bytes of ü and ß, so "Grüße" gives GR and E.
    EXPECT_EQ(keyword_tokens("delete_flag2x"), (std::vector<std::string> { "DELETE", "FLAG", "X" }));
    EXPECT_EQ(keyword_tokens("Grüße drop"), (std::vector<std::string> { "GR", "E", "DROP" }));
    EXPECT_TRUE(keyword_tokens("123 _ ;").empty());
}

} // namespace
} // namespace db_client
