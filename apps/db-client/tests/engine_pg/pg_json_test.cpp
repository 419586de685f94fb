/*
 * Checks that JSON text from the server is compacted and that malformed JSON is refused.
 * Compaction removes whitespace between tokens only: key order, number spelling such as 1.50 and
 * digits past any integer width, and string escapes all stay as written.
 */
#include <gtest/gtest.h>

#include "pg_json.hpp"

namespace db_client {
namespace {

TEST(PgJsonText, CompactsWithoutTouchingNumbersOrKeyOrder)
{
    EXPECT_EQ(compact_json(R"( { "b" : [ true , null ], "a": 1.50, "c": {"d": "x y"} } )"),
        R"({"b":[true,null],"a":1.50,"c":{"d":"x y"}})");
    EXPECT_EQ(compact_json("12345678901234567890123456789"), "12345678901234567890123456789");
    EXPECT_EQ(compact_json(R"(["a\"b\\c\n\u0001é"])"), "[\"a\\\"b\\\\c\\n\\u0001é\"]");
    EXPECT_EQ(compact_json("[]"), "[]");
    EXPECT_EQ(compact_json("{}"), "{}");
    EXPECT_EQ(compact_json(R"([[],{},[{"a":[]}]])"), R"([[],{},[{"a":[]}]])");
}

TEST(PgJsonText, JsonbNeedsItsVersionByte)
{
    // The jsonb form must start with the version byte 1, which is dropped before compaction; any
    // other first byte, or an empty value, gives no text. The json form (false) is compacted as it
    // is.
    EXPECT_EQ(pg_json_text("\x01{\"a\": 1}", true), "{\"a\":1}");
    EXPECT_FALSE(pg_json_text("\x02{}", true));
    EXPECT_FALSE(pg_json_text("", true));
    EXPECT_EQ(pg_json_text("[1, 2]", false), "[1,2]");
}

TEST(PgJsonText, RefusesInvalidJson)
{
    EXPECT_FALSE(compact_json("{"));
    EXPECT_FALSE(compact_json("[1,]"));
    EXPECT_FALSE(compact_json("1 2"));
    // A byte that is not valid UTF-8 inside a string makes the whole text invalid.
    EXPECT_FALSE(compact_json("\"\xff\""));
    EXPECT_FALSE(compact_json(""));
}

} // namespace
} // namespace db_client
