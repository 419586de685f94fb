/*
 * Checks that an ActionAddress survives encode and decode for any bytes, including '#', '%', NUL
 * and all 256 byte values, and that its encoded text never holds a NUL. Also checks that decode
 * rejects texts with a missing or repeated separator or with bad percent escapes.
 */
#include "vesk_actions/door/action_address.hpp"

#include <gtest/gtest.h>

namespace vesk_actions::door {
namespace {

TEST(ActionAddress, RoundTripsAnyCharacters)
{
    std::string all_bytes;
    for (int byte = 0; byte < 256; ++byte)
        all_bytes.push_back(static_cast<char>(byte));
    ActionAddress const cases[] = {
        { "database.table:6d61696e", "browse" },
        { "", "" },
        { "a#b%c", "#" },
        { std::string("with\0nul\n", 9), "%41" },
        { all_bytes, "verb:with/slash" },
    };
    for (auto const& address : cases) {
        auto const text = address.encode();
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(ActionAddress::decode(text), address) << text;
    }
    EXPECT_EQ((ActionAddress { "r", "v" }.encode()), "r#v");
}

TEST(ActionAddress, RefusesTextsItNeverProduces)
{
    for (char const* text : { "", "no separator", "a#b#c", "bad%4", "bad%zz#v", "r#%G0" })
        EXPECT_FALSE(ActionAddress::decode(text)) << text;
}

} // namespace
} // namespace vesk_actions::door
