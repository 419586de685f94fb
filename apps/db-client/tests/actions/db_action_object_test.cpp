/*
 * Tests how DbAction plugs into the shared action machinery. One test decodes an action through an
 * ActionRegistry under the kind "db_client.action" and applies it to a document. The other
 * dispatches actions so each is applied locally and carried over a local transport to a peer. It
 * also checks the labels db_action_context gives, and that an unregistered kind neither changes
 * the document nor sends anything.
 */
#include "db_action_dispatch.hpp"
#include "db_action_json.hpp"
#include "db_action_object.hpp"
#include "document_reads.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

constexpr char ID[] = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(DbActionObject, DecodesThroughTheRegistryAndApplies)
{
    vesk_actions::registry::ActionRegistry registry;
    // Registration must happen before decode; afterwards the registry accepts payloads built by
    // encode_db_action.
    register_db_action(registry);
    ASSERT_TRUE(registry.has_kind("db_client.action"));

    auto object = registry.decode("db_client.action", encode_db_action(SaveQuery { ID, "Top", "SELECT 1" }));
    ASSERT_TRUE(object) << object.error().text();
    EXPECT_EQ(
        (*object)->debug_text(), std::string("SaveQuery { id: \"") + ID + "\", name: \"Top\", sql: \"SELECT 1\" }");
    EXPECT_FALSE((*object)->is_local_only());
    // Applying both changes and commits the document, so read_saved_queries sees the new query
    // right after apply.
    EXPECT_TRUE((*object)->commits_on_apply());
    vesk_doc::Document doc;
    ASSERT_TRUE((*object)->apply(doc));
    auto const queries = read_saved_queries(doc);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].sql, "SELECT 1");

    // A refused payload reports the kind it was decoded as, with the same message decode_db_action
    // gives for it.
    auto refused = registry.decode("db_client.action", R"({"SaveQuery":["q"]})");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, "db_client.action");
    EXPECT_EQ(refused.error().message, "invalid length 1, expected struct variant DbAction::SaveQuery with 3 elements");
}

TEST(DbActionDispatch, LabelsAppliesAndReplicates)
{
    EXPECT_EQ(db_action_context(AddConnection {}).action_label, "Add connection");
    EXPECT_EQ(db_action_context(RemoveQuery {}).action_label, "Remove query");
    EXPECT_EQ(db_action_context(RemoveQuery {}).resource_namespace, "org.vesk.Database");
    EXPECT_EQ(db_action_context(RemoveQuery {}).resource_label, "Database");

    vesk_actions::registry::ActionRegistry registry;
    register_db_action(registry);
    vesk_doc::Document doc;
    vesk_actions::transport::LocalTransport transport;
    auto const peer = transport.add_peer();
    vesk_actions::dispatch::DispatchTarget const target { registry, doc, transport, {} };

    AddConnection const add { ID, "Shop", "postgres", "db", 5432, "shop", "ann", "" };
    auto report = dispatch_db_action(target, add);
    ASSERT_TRUE(report) << report.error().message;
    EXPECT_EQ(report->context.action_label, "Add connection");
    // The report's heads match the document's heads after the apply.
    EXPECT_EQ(report->heads, doc.heads());
    ASSERT_EQ(read_connections(doc).size(), 1u);
    EXPECT_EQ(read_connections(doc)[0].name, "Shop");

    // The collaborator applies what the transport carried and lists the same connection.
    vesk_doc::Document peer_doc;
    // Replays what the transport queued for the peer onto an empty document. Equal connection
    // lists show that the carried payload rebuilds the same state.
    for (auto const& action : transport.take(peer))
        ASSERT_TRUE(vesk_actions::dispatch::apply_received(registry, peer_doc, action));
    EXPECT_EQ(read_connections(peer_doc), read_connections(doc));

    // A kind nobody registered fails and is not replicated.
    vesk_actions::registry::ActionRegistry empty;
    // Dispatching with a registry that lacks the kind must fail without touching the document or
    // queueing anything for the peer.
    auto failed = dispatch_db_action({ empty, doc, transport, {} }, RemoveConnection { ID });
    ASSERT_FALSE(failed);
    EXPECT_TRUE(transport.take(peer).empty());
    EXPECT_EQ(read_connections(doc).size(), 1u);
}

} // namespace
} // namespace db_client
