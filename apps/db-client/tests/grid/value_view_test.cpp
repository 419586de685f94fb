/*
 * Tests make_value_view, which turns a cell value and its kind into display lines, styled runs
 * over its text, a one-line description and an optional note. JSON input is checked for
 * pretty-printing and token styles, oversized text for cutting and the note, and other values for
 * how their kind and length are described.
 */
#include "value_view.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace db_client {
namespace {

using ::testing::ElementsAre;

// Rebuilds every display line through line_text, so each test compares whole lines rather than
// runs.
std::vector<std::string> lines_of(ValueView const& view)
{
    std::vector<std::string> lines;
    for (std::size_t line = 0; line < view.lines.size(); ++line)
        lines.push_back(view.line_text(line));
    return lines;
}

TEST(ValueView, JsonIsPrettyPrintedWithItsPartsStyled)
{
    // The comma inside "x, y" must not break the line, an empty object stays on one line, and
    // 1e400 (beyond double range) keeps its written form and the Number style.
    ValueView const view = make_value_view(std::string(R"({"a":[1,{"b":null}],"c":"x, y","d":{},"e":1e400})"), ValueKind::Cell);
    EXPECT_THAT(lines_of(view),
        ElementsAre("{", R"(  "a": [)", "    1,", "    {", R"(      "b": null)", "    }", "  ],", R"(  "c": "x, y",)",
            R"(  "d": {},)", R"(  "e": 1e400)", "}"));
    EXPECT_EQ(view.description, "JSON · 48 bytes");
    EXPECT_EQ(view.note, std::nullopt);
    // Only runs with a meaningful style are collected, each paired with the text it covers.
    std::vector<std::pair<std::string, ValueStyle>> styled;
    for (ValueRun const& run : view.runs) {
        if (run.style != ValueStyle::Plain && run.style != ValueStyle::Punctuation)
            styled.emplace_back(view.text.substr(run.begin, run.length), run.style);
    }
    EXPECT_THAT(styled,
        ElementsAre(std::pair { std::string(R"("a")"), ValueStyle::Key }, std::pair { std::string("1"), ValueStyle::Number },
            std::pair { std::string(R"("b")"), ValueStyle::Key }, std::pair { std::string("null"), ValueStyle::Literal },
            std::pair { std::string(R"("c")"), ValueStyle::Key }, std::pair { std::string(R"("x, y")"), ValueStyle::String },
            std::pair { std::string(R"("d")"), ValueStyle::Key }, std::pair { std::string(R"("e")"), ValueStyle::Key },
            std::pair { std::string("1e400"), ValueStyle::Number }));
}

TEST(ValueView, AValueCutAtTheTextLimitSaysSo)
{
    // The text is "[" plus LIMIT+100 sevens, so a cut at TEXT_VALUE_LIMIT bytes keeps "[" and
    // LIMIT-1 sevens, as the last expectation shows.
    std::string json = "[" + std::string(TEXT_VALUE_LIMIT + 100, '7');
    CellValue const cut = make_text_cell(json);
    ValueView const view = make_value_view(cut, ValueKind::Cell);
    ASSERT_TRUE(view.note.has_value());
    EXPECT_THAT(*view.note, ::testing::HasSubstr("Cut at 16 KiB"));
    EXPECT_EQ(view.description, "JSON · 16 KiB");
    EXPECT_THAT(lines_of(view), ElementsAre("[", "  " + std::string(TEXT_VALUE_LIMIT - 1, '7')));

    // Each "é" is two bytes in UTF-8, so LIMIT/2+1 of them make LIMIT+2 bytes: over the limit, and
    // the cut keeps LIMIT/2 whole characters.
    std::string accented;
    for (std::size_t index = 0; index <= TEXT_VALUE_LIMIT / 2; ++index)
        accented += "é";
    ValueView const text = make_value_view(make_text_cell(accented), ValueKind::Cell);
    EXPECT_TRUE(text.note.has_value());
    EXPECT_EQ(text.description, "text · 8192 characters");
    // Exactly TEXT_VALUE_LIMIT bytes is not over the limit and gets no note.
    EXPECT_EQ(make_value_view(std::string(TEXT_VALUE_LIMIT, 'x'), ValueKind::Cell).note, std::nullopt);
}

TEST(ValueView, OtherValuesShowTheirKindAndLength)
{
    // CRLF and LF both end a line, the trailing newline leaves an empty last line, and the length
    // of 9 counts the "\r".
    ValueView const text = make_value_view(std::string("one\r\ntwo\n"), ValueKind::Cell);
    EXPECT_THAT(lines_of(text), ElementsAre("one", "two", ""));
    EXPECT_EQ(text.description, "text · 9 characters");
    // "[1,5)" is not valid JSON, so it falls back to plain text.
    EXPECT_EQ(make_value_view(std::string("[1,5)"), ValueKind::Cell).description, "text · 5 characters");
    EXPECT_EQ(make_value_view(std::string("12.50"), ValueKind::Decimal).description, "decimal · 5 characters");
    EXPECT_EQ(make_value_view(std::int64_t(7), ValueKind::Cell).description, "integer");
    EXPECT_THAT(lines_of(make_value_view(1e-7, ValueKind::Cell)), ElementsAre("1e-7"));
    ValueView const binary = make_value_view(BinaryCell { 1, "b" }, ValueKind::Cell);
    EXPECT_EQ(binary.description, "binary · 1 byte");
    EXPECT_THAT(lines_of(binary), ElementsAre("«1 byte»"));
    EXPECT_EQ(make_value_view(NullCell {}, ValueKind::Cell).description, "NULL");
}

} // namespace
} // namespace db_client
