/*
 * Tests the access-tree helpers and menu navigation. It checks which nodes become control bindings
 * and in what order, how nodes are found by id or action id, which numbers map to action kinds,
 * and how moving through a menu skips disabled items and wraps around.
 */
#include <gtest/gtest.h>

#include "vesk_ui/access.hpp"
#include "vesk_ui/context_menu.hpp"

namespace vesk_ui {
namespace {

// Sets only the id, action id and label; an empty string means the node has none.
AccessNode node(std::string id, std::string action_id, std::string label)
{
    AccessNode made;
    made.id = std::move(id);
    made.action_id = std::move(action_id);
    made.label = std::move(label);
    return made;
}

TEST(SemanticActionBindings, ListEveryControlOnceDepthFirst)
{
    // The tree mixes a node with an id, a child with only an action id, an unnamed node, a
    // repeated id and a final node. Expecting three bindings shows that the unnamed node and the
    // second "db.sidebar" are dropped, and that a child follows its parent.
    AccessNode tree = node("", "", "root").with_children({
        node("db.sidebar", "", "Navigator").with_children({ node("", "db.new-connection", "New connection") }),
        node("", "", "decoration"),
        node("db.sidebar", "", "duplicate id"),
        node("db.tabs", "", "Tabs"),
    });
    // A disabled control is still listed, but with enabled false.
    tree.children.back().states.disabled = true;
    auto const bindings = semantic_action_bindings(tree);
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[0].control_id, "db.sidebar");
    EXPECT_EQ(bindings[0].label, "Navigator");
    EXPECT_EQ(bindings[1].control_id, "db.new-connection");
    EXPECT_EQ(bindings[2].control_id, "db.tabs");
    EXPECT_FALSE(bindings[2].enabled);
}

TEST(SemanticActionBindings, FindNodeByIdOrActionIdButNeverByEmptyId)
{
    AccessNode const tree = node("", "", "root").with_children({ node("a", "", "A"), node("", "b", "B") });
    ASSERT_NE(find_access_node(tree, "b"), nullptr);
    EXPECT_EQ(find_access_node(tree, "b")->label, "B");
    EXPECT_EQ(find_access_node(tree, "a")->label, "A");
    // An empty id matches nothing, even though the root and several nodes have empty ids.
    EXPECT_EQ(find_access_node(tree, ""), nullptr);
    EXPECT_EQ(find_access_node(tree, "c"), nullptr);
}

TEST(ActionKind, OnlyTheNumberedKindsExist)
{
    EXPECT_EQ(action_kind_from_number(0), ActionKind::Activate);
    EXPECT_EQ(action_kind_from_number(7), ActionKind::SetText);
    EXPECT_EQ(action_kind_from_number(10), ActionKind::ContextMenu);
    // Numbers in the gaps and outside the range map to no kind.
    for (int missing : { -1, 5, 6, 8, 9, 11, 255 })
        EXPECT_EQ(action_kind_from_number(missing), std::nullopt) << missing;
}

TEST(NextEnabledItem, WrapsAndSkipsDisabledItems)
{
    std::vector<MenuItem> const items { { "a", "A", true }, { "b", "B", false }, { "c", "C", true } };
    // With no current item, a forward step starts at the first enabled item and a backward step
    // starts at the last one.
    EXPECT_EQ(next_enabled_item(items, std::nullopt, 1), 0u);
    EXPECT_EQ(next_enabled_item(items, std::nullopt, -1), 2u);
    // Stepping forward from "a" skips the disabled "b". The next line wraps from the last item
    // back to the first.
    EXPECT_EQ(next_enabled_item(items, 0, 1), 2u);
    EXPECT_EQ(next_enabled_item(items, 2, 1), 0u);
    EXPECT_EQ(next_enabled_item(items, 0, -1), 2u);
    std::vector<MenuItem> const none { { "a", "A", false } };
    // When every item is disabled, or there are no items, there is nowhere to go.
    EXPECT_EQ(next_enabled_item(none, std::nullopt, 1), std::nullopt);
    EXPECT_EQ(next_enabled_item({}, std::nullopt, 1), std::nullopt);
}

} // namespace
} // namespace vesk_ui
