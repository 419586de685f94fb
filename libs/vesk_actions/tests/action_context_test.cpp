/*
 * Tests identifier humanizing and ActionSpec building. Labels are checked for separators, case
 * changes, acronyms, digits and empty input. A single rename verb then exercises the builder
 * methods, the encoder, verb lookup and kind enforcement.
 */
#include "vesk_actions/context/action_context.hpp"
#include "vesk_actions/resource/action_spec.hpp"

#include <gtest/gtest.h>

namespace vesk_actions {
namespace {

TEST(HumanizeIdentifier, MakesLabelsFromNames)
{
    struct Case {
        char const* identifier;
        char const* label;
    };
    Case const cases[] = {
        { "AddConnection", "Add connection" }, { "RemoveQuery", "Remove query" }, { "save_query", "Save query" },
        { "ExportCSV", "Export CSV" }, { "ExportCSVFile", "Export CSV file" }, { "Update", "Update" },
        { "x", "X" }, { "", "" }, { "runQuery2Now", "Run query2 now" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(context::humanize_identifier(c.identifier), c.label) << c.identifier;
}

TEST(ActionSpec, BuildsVerbsAndEncodes)
{
    resource::ActionSpec verb;
    verb.verb_id = "rename";
    verb.label = "Rename";
    verb.parameter = resource::TextParameter { "Connection name", "Old" };
    verb.payload_kind = "kind.a";
    verb.encoder = [](resource::ActionArgs const& args) -> std::expected<resource::EncodedAction, resource::ActionError> {
        return resource::EncodedAction { "kind.a", args.text().value_or("") };
    };
    // The builders chain, and the checks below read back the destructive flag and the stored
    // setting 6.
    verb.destructive().execution(6, true);
    EXPECT_TRUE(verb.is_destructive);
    ASSERT_TRUE(verb.execution_setting);
    EXPECT_EQ(verb.execution_setting->setting, 6);
    EXPECT_EQ(verb.encoder(resource::ActionArgs { "New" })->payload, "New");
    // With no text argument the encoder's value_or gives an empty payload.
    EXPECT_EQ(verb.encoder(resource::ActionArgs {})->payload, "");

    resource::Resource resource { "connection:1", "database.connection", "One", { verb } };
    EXPECT_EQ(resource.verb("rename"), &resource.verbs[0]);
    EXPECT_EQ(resource.verb("remove"), nullptr);
    // enforce_operation_type keeps the payload and replaces only the kind.
    EXPECT_EQ(resource::enforce_operation_type({ "other", "{}" }, "db_client.operation"),
        (resource::EncodedAction { "db_client.operation", "{}" }));
}

} // namespace
} // namespace vesk_actions
