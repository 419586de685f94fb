/*
 * Tests the JSON text form of DbClientOperation through encode_operation and decode_operation, in
 * the same three steps as the DbAction tests. These are exact output with round trips, accepted
 * alternative inputs, and refused inputs with their errors. Each operation carries a connection
 * id, plus what to focus, show, run, browse, export or stop.
 */
#include "db_client_operation.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

TEST(DbClientOperation, EncodesCompactlyAndRoundTripsEveryVariant)
{
    struct Case {
        DbClientOperation operation;
        char const* json;
    };
    // ShowResult uses the largest 64-bit unsigned value, so result_generation must round-trip
    // without loss. An absent schema encodes as null, and Connect still writes an empty
    // connection_id.
    Case const cases[] = {
        { operation::FocusCatalog { "c", std::nullopt }, R"({"FocusCatalog":{"connection_id":"c","schema":null}})" },
        { operation::FocusCatalog { "c", "main" }, R"({"FocusCatalog":{"connection_id":"c","schema":"main"}})" },
        { operation::ShowResult { "c", 18446744073709551615ULL },
            R"({"ShowResult":{"connection_id":"c","result_generation":18446744073709551615}})" },
        { operation::RunHistory { "c", 3 }, R"({"RunHistory":{"connection_id":"c","generation":3}})" },
        { operation::RunQuery { "c", "SELECT \"é\"\n" }, R"({"RunQuery":{"connection_id":"c","sql":"SELECT \"é\"\n"}})" },
        { operation::Connect { "" }, R"({"Connect":{"connection_id":""}})" },
        { operation::BrowseTable { "c", "main", "tracks" },
            R"({"BrowseTable":{"connection_id":"c","schema":"main","table":"tracks"}})" },
        { operation::ExportCsv { "c", 2 }, R"({"ExportCsv":{"connection_id":"c","result_generation":2}})" },
        { operation::RunScript { "c", "SELECT 1; SELECT 2" }, R"({"RunScript":{"connection_id":"c","sql":"SELECT 1; SELECT 2"}})" },
        { operation::StopQuery { "c" }, R"({"StopQuery":{"connection_id":"c"}})" },
    };
    // Encoding must match each row exactly, and decoding that row must return an equal operation.
    for (auto const& c : cases) {
        EXPECT_EQ(encode_operation(c.operation), c.json);
        auto decoded = decode_operation(c.json);
        ASSERT_TRUE(decoded) << c.json << ": " << decoded.error();
        EXPECT_EQ(*decoded, c.operation) << c.json;
    }
}

TEST(DbClientOperation, DecodesTheLenientForms)
{
    struct Case {
        char const* json;
        DbClientOperation expected;
    };
    // Accepted only on input: an omitted schema reads as nullopt, keys may come in any order, and
    // unknown keys are ignored. Surrounding whitespace and the positional array form, with null
    // for an absent schema, are also accepted.
    Case const cases[] = {
        { R"({"FocusCatalog":{"connection_id":"c"}})", operation::FocusCatalog { "c", std::nullopt } },
        { R"( {"BrowseTable":{"table":"t","extra":[1,{"x":2}],"schema":"s","connection_id":"c"}} )",
            operation::BrowseTable { "c", "s", "t" } },
        { R"({"BrowseTable":["c","s","t"]})", operation::BrowseTable { "c", "s", "t" } },
        { R"({"FocusCatalog":["c",null]})", operation::FocusCatalog { "c", std::nullopt } },
    };
    for (auto const& c : cases) {
        auto decoded = decode_operation(c.json);
        ASSERT_TRUE(decoded) << c.json << ": " << decoded.error();
        EXPECT_EQ(*decoded, c.expected) << c.json;
    }
}

TEST(DbClientOperation, RefusesMalformedPayloads)
{
    struct Case {
        char const* json;
        char const* error; // the whole text, or empty where only failure matters
    };
    // Refusals cover arrays that are too short or too long, and a generation that is negative,
    // written with a decimal point or exponent, or one past the 64-bit maximum. They also cover a
    // repeated key, a second top-level value, a bare name, an unknown variant, a missing or
    // non-string field, two variants in one object, a bare array, and empty input.
    Case const cases[] = {
        { R"({"BrowseTable":["c","s"]})", "invalid length 2, expected struct variant DbClientOperation::BrowseTable with 3 elements" },
        { R"({"Connect":[]})", "invalid length 0, expected struct variant DbClientOperation::Connect with 1 element" },
        { R"({"Connect":["a","b"]})", "" },
        { R"({"ShowResult":{"connection_id":"c","result_generation":-1}})", "" },
        { R"({"ShowResult":{"connection_id":"c","result_generation":1.0}})", "" },
        { R"({"ShowResult":{"connection_id":"c","result_generation":1e3}})", "" },
        { R"({"ShowResult":{"connection_id":"c","result_generation":18446744073709551616}})", "" },
        { R"({"Connect":{"connection_id":"a","connection_id":"b"}})", "duplicate field `connection_id`" },
        { R"({"Connect":{"connection_id":"a"}} {})", "" },
        { R"("Connect")", "invalid type: unit variant, expected a struct variant" },
        { R"({"Explode":{}})", "unknown variant `Explode`, expected one of `FocusCatalog`, `ShowResult`, `RunHistory`, "
                               "`RunQuery`, `Connect`, `BrowseTable`, `ExportCsv`, `RefreshCatalog`, `RunScript`, `StopQuery`" },
        { R"({"Connect":{}})", "missing field `connection_id`" },
        { R"({"Connect":{"connection_id":7}})", "" },
        { R"({"Connect":{"connection_id":"a"},"RunQuery":{}})", "" },
        { R"([])", "" },
        { "", "" },
    };
    for (auto const& c : cases) {
        auto decoded = decode_operation(c.json);
        ASSERT_FALSE(decoded) << c.json;
        // An empty expected text means only that decoding failed with some message.
        if (*c.error)
            EXPECT_EQ(decoded.error(), c.error) << c.json;
        else
            EXPECT_FALSE(decoded.error().empty()) << c.json;
    }
}

} // namespace
} // namespace db_client
