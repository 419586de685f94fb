/*
 * Tests the JSON text form of DbAction through encode_db_action and decode_db_action. It pins the
 * exact compact output and the round trip for each listed variant, the alternative inputs the
 * decoder accepts, and the exact error text for refused input. Each test walks a table of cases,
 * so a new case is one more row. Where a refused case gives no expected text, the test only
 * requires that decoding fails with some message.
 */
#include "db_action_json.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

// A fixed UUID-shaped id of 36 characters; the size check at the end of the first test relies on
// that length.
constexpr char ID[] = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(DbActionJson, EncodesCompactlyAndRoundTripsEveryVariant)
{
    struct Case {
        DbAction action;
        std::string json;
    };
    // The first case puts the largest 32-bit unsigned value in port, so encoding must not narrow
    // it. The two AddConnection cases differ in whether the tls keys are written at all.
    Case const cases[] = {
        { AddConnection { "c", "Prod", "postgres", "db.local", 4294967295u, "shop", "ann", "" },
            R"({"AddConnection":{"id":"c","name":"Prod","engine":"postgres","host":"db.local","port":4294967295,)"
            R"("database":"shop","user":"ann","file_path":""}})" },
        // The security keys appear only when chosen.
        { AddConnection { "c", "Prod", "postgres", "db", 5432, "shop", "ann", "", "verify-full", "/ca.pem" },
            R"({"AddConnection":{"id":"c","name":"Prod","engine":"postgres","host":"db","port":5432,)"
            R"("database":"shop","user":"ann","file_path":"","tls_mode":"verify-full","tls_ca_file":"/ca.pem"}})" },
        { RemoveConnection { "c" }, R"({"RemoveConnection":{"id":"c"}})" },
        { RenameConnection { "c", "Prod \"EU\"" }, R"({"RenameConnection":{"id":"c","name":"Prod \"EU\""}})" },
        { SaveQuery { "q", "Top", "SELECT 1;\n" }, R"({"SaveQuery":{"id":"q","name":"Top","sql":"SELECT 1;\n"}})" },
        { RemoveQuery { ID }, std::string(R"({"RemoveQuery":{"id":")") + ID + R"("}})" },
    };
    // Each case is checked both ways: encoding must match the text byte for byte, and decoding
    // that same text must give back an equal action. These rows therefore fix key order and
    // escaping.
    for (auto const& c : cases) {
        EXPECT_EQ(encode_db_action(c.action), c.json);
        auto decoded = decode_db_action(c.json);
        ASSERT_TRUE(decoded) << c.json << ": " << decoded.error();
        EXPECT_EQ(*decoded, c.action) << c.json;
    }
    // Shows that no whitespace is added: 22 characters come before the id, then the 36-character
    // id, then 3 closing characters, which gives 61.
    EXPECT_EQ(encode_db_action(RemoveQuery { ID }).size(), 61u);
}

TEST(DbActionJson, DecodesTheLenientForms)
{
    struct Case {
        char const* json;
        DbAction expected;
    };
    // Inputs the encoder never produces but the decoder accepts: a positional array instead of an
    // object, keys in any order, and unknown keys such as password or nested extras, which are
    // ignored. Also surrounding whitespace, a port of 65536 (beyond 16 bits but within 32), and an
    // array that adds the tls fields, with null for an absent one.
    Case const cases[] = {
        { R"({"SaveQuery":["q","Top","SELECT 1"]})", SaveQuery { "q", "Top", "SELECT 1" } },
        { R"({"AddConnection":{"password":"secret","file_path":"/f.db","user":"","database":"","port":65536,)"
          R"("host":"","engine":"sqlite","name":"F","id":"c"}})",
            AddConnection { "c", "F", "sqlite", "", 65536, "", "", "/f.db" } },
        { R"({"AddConnection":["c","F","mysql","h",0,"d","u",""]})",
            AddConnection { "c", "F", "mysql", "h", 0, "d", "u", "" } },
        { R"({"AddConnection":["c","F","mysql","h",0,"d","u","","require",null]})",
            AddConnection { "c", "F", "mysql", "h", 0, "d", "u", "", "require" } },
        { " {\"RemoveConnection\" : {\"id\":\"c\", \"extra\": {\"nested\": [1, 2]}}}\n\t ", RemoveConnection { "c" } },
    };
    for (auto const& c : cases) {
        auto decoded = decode_db_action(c.json);
        ASSERT_TRUE(decoded) << c.json << ": " << decoded.error();
        EXPECT_EQ(*decoded, c.expected) << c.json;
    }
}

TEST(DbActionJson, RefusesMalformedPayloads)
{
    // Builds an otherwise valid AddConnection whose port is the given raw JSON text, so each port
    // case differs from a good payload only there.
    auto add_with_port = [](char const* port) {
        return std::string(R"({"AddConnection":{"id":"c","name":"n","engine":"postgres","host":"h","port":)") + port
            + R"(,"database":"d","user":"u","file_path":""}})";
    };
    struct Case {
        std::string json;
        std::string error; // the whole text, or empty where only failure matters
    };
    // Refusals cover arrays that are too short or too long, and ports that are out of range,
    // negative or not plain integers. They also cover a repeated key, a second top-level value,
    // trailing text, a bare variant name, an unknown variant, a missing or null field, two
    // variants in one object, and empty input.
    Case const cases[] = {
        { R"({"SaveQuery":["q","Top"]})",
            "invalid length 2, expected struct variant DbAction::SaveQuery with 3 elements" },
        { R"({"AddConnection":["c"]})",
            "invalid length 1, expected struct variant DbAction::AddConnection with 8 elements" },
        { R"({"RemoveConnection":[]})",
            "invalid length 0, expected struct variant DbAction::RemoveConnection with 1 element" },
        { R"({"RenameConnection":["c"]})",
            "invalid length 1, expected struct variant DbAction::RenameConnection with 2 elements" },
        { R"({"RemoveQuery":[]})", "invalid length 0, expected struct variant DbAction::RemoveQuery with 1 element" },
        { R"({"RemoveQuery":["a","b"]})",
            "trailing elements: 2 given, expected struct variant DbAction::RemoveQuery with 1 element" },
        { add_with_port("4294967296"), "invalid value for `port`: 4294967296 is above 4294967295" },
        { add_with_port("-1"), "invalid value for `port`: a negative number, expected an unsigned integer" },
        { add_with_port("1.0"), "invalid type for `port`: number, expected an unsigned integer" },
        { add_with_port("1e3"), "invalid type for `port`: number, expected an unsigned integer" },
        { add_with_port("\"5432\""), "invalid type for `port`: string, expected an unsigned integer" },
        { R"({"RemoveQuery":{"id":"a","id":"b"}})", "duplicate field `id`" },
        { R"({"RemoveQuery":{"id":"a"}} {"RemoveQuery":{"id":"b"}})", "" },
        { R"({"RemoveQuery":{"id":"a"}}x)", "" },
        { R"("RemoveQuery")", "invalid type: unit variant, expected a struct variant" },
        { R"({"DropDatabase":{"id":"a"}})",
            "unknown variant `DropDatabase`, expected one of `AddConnection`, "
            "`RemoveConnection`, `RenameConnection`, `SaveQuery`, `RemoveQuery`" },
        { R"({"RenameConnection":{"id":"c"}})", "missing field `name`" },
        { R"({"RemoveQuery":{"id":null}})", "invalid type for `id`: null, expected a string" },
        { R"({"RemoveQuery":"a"})",
            "invalid type: string, expected struct variant DbAction::RemoveQuery with 1 element" },
        { R"({"RemoveQuery":{"id":"a"},"SaveQuery":{}})", "" },
        { "", "" },
    };
    // Every case must fail; the error text is compared only when the row supplies one.
    for (auto const& c : cases) {
        auto decoded = decode_db_action(c.json);
        ASSERT_FALSE(decoded) << c.json;
        if (!c.error.empty())
            EXPECT_EQ(decoded.error(), c.error) << c.json;
        else
            EXPECT_FALSE(decoded.error().empty()) << c.json;
    }
}

} // namespace
} // namespace db_client
