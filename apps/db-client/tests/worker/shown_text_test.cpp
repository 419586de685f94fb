/*
 * Tests shown_text, which draws text on one line. Line breaks become ↵, bidi and invisible format
 * characters become ‹U+XXXX›, and control characters become their pictures. Tabs and joiners stay.
 * Text over 60 characters is cut to 57 plus an ellipsis.
 */
#include "shown_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace db_client {
namespace {

struct ShownCase {
    char const* name;
    std::string text;
    std::string shown;
};

class ShownText : public testing::TestWithParam<ShownCase> { };

TEST_P(ShownText, DrawsOneLineWithNothingHidden)
{
    EXPECT_EQ(shown_text(GetParam().text), GetParam().shown);
}

// Length counts characters, not bytes. 59 x, an é and a newline make 61 characters and are cut.
// The cut is taken on the raw characters before any marking: the leading newline counts as one of
// the 57, so 56 y follow the ↵.
INSTANTIATE_TEST_SUITE_P(Cases, ShownText,
    testing::Values(ShownCase { "plain", "Copper Tide", "Copper Tide" },
        ShownCase { "line_breaks", "one\ntwo\r\nthree\rfour\u2028five", "one↵two↵three↵four↵five" },
        ShownCase { "right_to_left_override", "rtl\u202Egnp.exe", "rtl‹U+202E›gnp.exe" },
        ShownCase { "isolates_and_embeddings", "\u2066a\u2069\u202Ab\u202C", "‹U+2066›a‹U+2069›‹U+202A›b‹U+202C›" },
        ShownCase { "invisible_format", "a\u200Bb\u200Fc\uFEFF", "a‹U+200B›b‹U+200F›c‹U+FEFF›" },
        ShownCase { "controls_as_pictures", std::string("ab\0\0\x1b\x7f", 6), "ab␀␀␛␡" },
        ShownCase { "tabs_and_joiners_stay", "a\tb 👨\u200D👩 \u0646\u200C\u0645", "a\tb 👨\u200D👩 \u0646\u200C\u0645" },
        ShownCase { "sixty_characters_whole", std::string(60, 'x'), std::string(60, 'x') },
        ShownCase { "longer_cut_to_fifty_seven", std::string(59, 'x') + "é\n", std::string(57, 'x') + "…" },
        ShownCase { "cut_counts_characters", std::string(61, 'x') + "\u202E", std::string(57, 'x') + "…" },
        ShownCase { "cut_before_marking", "\n" + std::string(60, 'y'), "↵" + std::string(56, 'y') + "…" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ShownText, AMillionCharacterNameIsCutLikeAnyOther)
{
    std::string const huge(1'000'000, 'n');
    // A million characters come out as the same 57 plus an ellipsis as a 61-character text.
    EXPECT_EQ(shown_text(huge), std::string(57, 'n') + "…");
}

} // namespace
} // namespace db_client
