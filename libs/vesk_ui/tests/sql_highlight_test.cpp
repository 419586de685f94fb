// SQL tokens for highlighting: tricky quoting, constructs over several lines, lazy re-lexing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vesk_ui/editing/highlight_cache.hpp"
#include "vesk_ui/editing/text_buffer.hpp"

namespace vesk_ui::editing {
namespace {

using Kind = TokenKind;

// "kind:text" for every token of the lines, each line lexed from where the last one ended.
std::vector<std::string> tokens(std::vector<std::string_view> const& lines)
{
    // Indexed by the integer value of TokenKind, so the order here must match the enum's order.
    static constexpr std::string_view names[] = { "kw", "id", "qid", "str", "num", "com", "op", "punct", "param",
        "other" };
    std::vector<std::string> out;
    // The default state means lexing starts outside any string, comment or dollar body.
    LexState state;
    for (std::string_view line : lines) {
        std::vector<HighlightSpan> spans;
        // The returned state is carried to the next line, which is how strings, block comments and
        // dollar bodies continue across lines.
        state = lex_sql_line(line, state, spans);
        for (HighlightSpan const& span : spans)
            out.push_back(std::string(names[std::size_t(span.kind)]) + ":"
                + std::string(line.substr(span.start, span.end - span.start)));
    }
    return out;
}

// One lexing case: its test name, its input lines, and the expected "kind:text" tokens for all
// lines together.
struct LexCase {
    std::string_view name;
    std::vector<std::string_view> lines;
    std::vector<std::string> expected;
};

class Lexing : public ::testing::TestWithParam<LexCase> { };

TEST_P(Lexing, MarksEachToken)
{
    EXPECT_EQ(tokens(GetParam().lines), GetParam().expected);
}

// The cases cover doubled quotes that stay inside strings and quoted names, dollar bodies that
// hide quotes and comments until the same tag closes them, and $1 and ? read as parameters. They
// also cover a $ inside a word that keeps it one identifier, an operator run that stops where "--"
// begins, and constructs carried across lines, which give one span per line piece.
INSTANTIATE_TEST_SUITE_P(SqlHighlight, Lexing,
    ::testing::Values(
        LexCase { "keywords_any_case_and_identifiers", { "select Name FROM t1;" },
            { "kw:select", "id:Name", "kw:FROM", "id:t1", "punct:;" } },
        LexCase { "doubled_quote_stays_in_the_string", { "SELECT 'it''s -- not a comment', x" },
            { "kw:SELECT", "str:'it''s -- not a comment'", "punct:,", "id:x" } },
        LexCase { "quoted_identifiers_with_doubled_quotes", { "\"a \"\"b\"\"\".`c``d`" },
            { "qid:\"a \"\"b\"\"\"", "punct:.", "qid:`c``d`" } },
        LexCase { "dollar_body_hides_quotes_and_comments", { "AS $$ it's -- fine $$ x" },
            { "kw:AS", "str:$$ it's -- fine $$", "id:x" } },
        LexCase { "tagged_dollar_body_over_lines", { "$fn$ BEGIN", "  RETURN $$; -- $f$", "END $fn$;" },
            { "str:$fn$ BEGIN", "str:  RETURN $$; -- $f$", "str:END $fn$", "punct:;" } },
        LexCase { "parameters_are_not_dollar_quotes", { "WHERE a = $1 AND b = ?" },
            { "kw:WHERE", "id:a", "op:=", "param:$1", "kw:AND", "id:b", "op:=", "param:?" } },
        LexCase { "identifier_with_dollar_is_one_word", { "x$y$ + 1" }, { "id:x$y$", "op:+", "num:1" } },
        LexCase { "numbers", { "1 2.5 .5 1e-3 0x1F 3." }, { "num:1", "num:2.5", "num:.5", "num:1e-3", "num:0x1F", "num:3." } },
        LexCase { "line_comment_after_code", { "a-- b", "c" }, { "id:a", "com:-- b", "id:c" } },
        LexCase { "operator_run_stops_before_a_comment", { "a <>-- c" }, { "id:a", "op:<>", "com:-- c" } },
        LexCase { "block_comment_over_lines", { "a /* one", "two", "*/ b" },
            { "id:a", "com:/* one", "com:two", "com:*/", "id:b" } },
        LexCase { "string_over_lines", { "'one", "two'' three", "' x" }, { "str:'one", "str:two'' three", "str:'", "id:x" } },
        LexCase { "casts_and_concatenation", { "a::text || 'x'" }, { "id:a", "op:::", "kw:text", "op:||", "str:'x'" } }),
    [](auto const& info) { return std::string(info.param.name); });

// 200 identical lines make lexing counts easy to check: lines_lexed() is a running total of lines
// the cache has lexed.
TEST(HighlightCache, TypingRelexesOneLineAndOpeningACommentOnlyWhatIsAskedFor)
{
    std::string text;
    for (int line = 0; line < 200; ++line)
        text += "SELECT a FROM t;\n";
    TextBuffer buffer(text);
    HighlightCache cache;
    // The cache must be reset to the buffer's line count before the first spans() call.
    cache.reset(buffer.line_count());
    cache.spans(buffer, 199);
    std::size_t const all = cache.lines_lexed();
    EXPECT_EQ(all, 200u);

    // A character typed on line 50: that line alone is lexed again.
    AppliedEdit edit = buffer.apply({ buffer.line_start(50), 0, "x" });
    // apply() reports where the edit started and how many lines it replaced and added; on_edit
    // uses these to drop that line's cached tokens.
    cache.on_edit(edit.line, edit.old_lines, edit.new_lines);
    cache.spans(buffer, 199);
    EXPECT_EQ(cache.lines_lexed(), all + 1);

    // Opening a block comment on line 10 turns what follows into comment, as far as asked.
    edit = buffer.apply({ buffer.line_start(10), 0, "/*" });
    cache.on_edit(edit.line, edit.old_lines, edit.new_lines);
    auto const spans = cache.spans(buffer, 20);
    EXPECT_EQ(cache.lines_lexed(), all + 1 + 11);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].kind, TokenKind::Comment);

    // Closing it again: lines after the edit lexed from the old state keep their tokens.
    edit = buffer.apply({ buffer.line_start(10), 2, "" });
    cache.on_edit(edit.line, edit.old_lines, edit.new_lines);
    std::size_t const before = cache.lines_lexed();
    EXPECT_EQ(cache.spans(buffer, 199)[0].kind, TokenKind::Keyword);
    EXPECT_EQ(cache.lines_lexed(), before + 11); // lines 10–20 again; 21 on were never changed
}

} // namespace
} // namespace vesk_ui::editing
