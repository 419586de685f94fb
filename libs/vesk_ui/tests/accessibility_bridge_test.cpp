/*
 * Tests how a window's access tree reaches the platform bridge: the outline under the window
 * title, pressing nodes by label, reading values and text, and hiding protected values. Panel
 * builds part of its tree by hand and appends the nodes collected from its EmptyState child. This
 * way the bridge sees a hand-made tree and one taken from a real widget side by side.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "probe_widgets.hpp"
#include "vesk_ui/empty_state.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui {
namespace {

/// A root with its own tree: a toolbar with a button and a protected field, plus an empty state.
class Panel : public probe::Row {
public:
    explicit Panel(std::vector<std::string>* log)
        : probe::Row(log)
    {
        // The outline and binding tests expect this child to appear as "Nothing here", with a
        // pressable "Add" under it that is bound to panel.add.
        auto empty = std::make_unique<EmptyState>("Nothing here", "Add something.", "Add", "panel.add");
        m_kids.push_back(std::move(empty));
    }

    // Because this override returns a node, collect_access_nodes stops here, so the child's nodes
    // have to be gathered by hand below.
    std::optional<AccessNode> accessibility() const override
    {
        AccessNode run;
        run.action_id = "panel.run";
        run.role = AccessRole::Button;
        run.label = "Run query";
        AccessNode secret;
        secret.id = "panel.password";
        secret.role = AccessRole::TextInput;
        secret.label = "Password";
        secret.value = "hunter2";
        // The protected flag is what the value and text tests rely on to hide this node's value.
        secret.states.is_protected = true;
        AccessNode query;
        query.id = "panel.query";
        query.role = AccessRole::TextInput;
        query.label = "Query";
        query.value = "SELECT 'é'";
        AccessNode tools;
        tools.id = "panel.tools";
        tools.role = AccessRole::Toolbar;
        tools.label = "Query tools";
        tools.value = "ready";
        // The order of run, secret and query is the order the outline and the bindings test
        // expect.
        tools = std::move(tools).with_children({ run, secret, query });
        AccessNode root;
        root.label = "Panel";
        std::vector<AccessNode> kids { tools };
        for (auto const& node : collect_access_nodes(*m_kids[0]))
            kids.push_back(node);
        return std::move(root).with_children(std::move(kids));
    }
};

class Bridge : public ::testing::Test {
protected:
    Bridge()
    {
        // One frame runs after the title is set so that the bridge has a tree to show. The log is
        // then cleared so each test sees only its own actions.
        harness.emplace(std::make_unique<Panel>(&log), Size { 500, 300 });
        harness->host().set_title("Database Client");
        harness->run_frame();
        log.clear();
    }

    std::vector<std::string> log;
    std::optional<testing::Harness> harness;
};

TEST_F(Bridge, PlatformSeesTheWholeTreeUnderTheTitledWindow)
{
    EXPECT_EQ(harness->bridge_outline(),
        "Database Client\n"
        "  Panel\n"
        "    Query tools\n"
        "      Run query\n"
        "      Password\n"
        "      Query\n"
        "    Nothing here\n"
        "      Add\n");
}

TEST_F(Bridge, PressingANodeInvokesItsControl)
{
    EXPECT_TRUE(harness->bridge_press("Run query"));
    EXPECT_TRUE(harness->bridge_press("Add"));
    EXPECT_THAT(log, ::testing::ElementsAre("root: action panel.run 0", "root: action panel.add 0"));
    // The root has neither an id nor an action id, so pressing it invokes nothing.
    EXPECT_FALSE(harness->bridge_press("Panel")); // no control id: nothing to press
    EXPECT_FALSE(harness->bridge_press("No such node"));
}

TEST_F(Bridge, ProtectedValuesAreNeverExposed)
{
    EXPECT_EQ(harness->bridge_value("Password"), "");
    EXPECT_EQ(harness->bridge_value("Query tools"), "ready");
    // The protected value is hidden from text reading as well as from value reading.
    EXPECT_EQ(harness->bridge_text("Password"), "");
}

TEST_F(Bridge, ATextInputIsReadAsText)
{
    EXPECT_EQ(harness->bridge_text("Query"), "SELECT 'é'");
    EXPECT_EQ(harness->bridge_text("Query tools"), std::nullopt) << "only fields offer text";
}

TEST_F(Bridge, BindingsComeFromTheTree)
{
    auto const bindings = harness->host().control_bindings();
    std::vector<std::string> ids;
    for (auto const& binding : bindings)
        ids.push_back(binding.control_id);
    // Bindings follow depth-first tree order and include nodes with only an id, such as
    // panel.tools, as well as those with an action id. The window and Panel root are not listed
    // because they have neither.
    EXPECT_THAT(ids, ::testing::ElementsAre("panel.tools", "panel.run", "panel.password", "panel.query", "panel.add"));
}

} // namespace
} // namespace vesk_ui
