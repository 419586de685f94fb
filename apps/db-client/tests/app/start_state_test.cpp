/*
 * Checks how the app starts from command-line switches, window width and environment variables.
 * Workspaces and roots are built by testing::root_for from each case's arguments, or by
 * standard_start with an explicit switch and environment. Each parameterized suite lists the
 * expected connections, pending confirmation, connection dialog, sidebar state, results tab and
 * status, and names every instance after its case. The empty start is checked on its own for its
 * status, layout and access tree.
 */
#include <gtest/gtest.h>

#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;

// dialog defaults to false, so only the --connect case needs to state it.
struct SwitchCase {
    char const* name;
    std::vector<char const*> arguments;
    std::size_t connections;
    std::optional<std::string> confirmation;
    bool bubble_held;
    bool dialog = false;
};

class StartSwitches : public ::testing::TestWithParam<SwitchCase> { };

TEST_P(StartSwitches, FirstSwitchInOrderWins)
{
    SwitchCase const& c = GetParam();
    Workspace workspace(testing::root_for(c.arguments));
    DbClientApp& app = workspace.app();
    EXPECT_EQ(app.session().connections().size(), c.connections);
    EXPECT_EQ(app.pending_confirmation(), c.confirmation);
    EXPECT_EQ(app.connection_dialog().is_open(), c.dialog);
    // Past the bubble's hold and fade it still shows only when "--status" pinned it.
    workspace.harness().advance(std::chrono::seconds(10));
    workspace.harness().run_frame();
    EXPECT_EQ(workspace.drawn_text().find(app.status_summary()) != std::string::npos, c.bubble_held);
}

// When switches are combined, the one tested first in the app's fixed order wins, even if it comes
// later on the command line: --empty over --confirm, and --connect over --confirm.
INSTANTIATE_TEST_SUITE_P(Cases, StartSwitches,
    ::testing::Values(SwitchCase { "none", {}, 3, std::nullopt, false },
        SwitchCase { "empty_wins_over_confirm", { "--confirm", "--empty" }, 0, std::nullopt, false },
        SwitchCase { "confirm", { "--confirm" }, 3, "DROP TABLE albums;", false },
        SwitchCase { "connect_is_tested_before_confirm", { "--confirm", "--connect" }, 3, std::nullopt, false, true },
        SwitchCase { "status", { "--status" }, 3, std::nullopt, true }),
    [](auto const& info) { return std::string(info.param.name); });

struct WidthCase {
    char const* name;
    std::vector<char const*> arguments;
    vesk_ui::FlapOpen open;
    double reveal;
};

class StartWidths : public ::testing::TestWithParam<WidthCase> { };

TEST_P(StartWidths, SidebarStartsOpenFrom820)
{
    // Builds the root without a Workspace and downcasts it, so root_for must return a DbClientApp
    // here.
    auto root = testing::root_for(GetParam().arguments);
    auto const& app = static_cast<DbClientApp const&>(*root);
    EXPECT_EQ(app.sidebar().open, GetParam().open);
    EXPECT_EQ(app.sidebar().reveal, GetParam().reveal);
}

// 819 and 820 bracket the threshold. No width means 1280, and --empty follows the same rule.
INSTANTIATE_TEST_SUITE_P(Cases, StartWidths,
    ::testing::Values(WidthCase { "width_819", { "--window-width=819" }, vesk_ui::FlapOpen::Closed, 0.0 },
        WidthCase { "width_820", { "--window-width=820" }, vesk_ui::FlapOpen::Open, 1.0 },
        WidthCase { "no_width_is_1280", {}, vesk_ui::FlapOpen::Open, 1.0 },
        WidthCase { "empty_819", { "--empty", "--window-width=819" }, vesk_ui::FlapOpen::Closed, 0.0 }),
    [](auto const& info) { return std::string(info.param.name); });

struct EnvironmentCase {
    char const* name;
    std::map<std::string, std::string> env;
    StartSwitch chosen;
    ResultsTab tab;
    char const* table;
    SessionStatus::Kind status;
    std::optional<std::string> confirmation;
    bool dialog = false;
};

class StartEnvironment : public ::testing::TestWithParam<EnvironmentCase> { };

TEST_P(StartEnvironment, VariablesVaryTheSampleWorkspace)
{
    EnvironmentCase const& c = GetParam();
    // Environment cases bypass argument parsing and pass the switch, the environment map and the
    // current time straight to standard_start.
    auto app = standard_start(c.chosen, testing::environment(c.env), vesk_ui::Clock::now());
    Session const& session = app->session();
    EXPECT_EQ(session.results_tab(), c.tab);
    // Every case must have a selected table. An unknown name keeps the default, albums.
    ASSERT_TRUE(session.selected_table());
    EXPECT_EQ(session.selected_table()->table, c.table);
    EXPECT_EQ(session.status().kind, c.status);
    EXPECT_EQ(app->pending_confirmation(), c.confirmation);
    EXPECT_EQ(app->connection_dialog().is_open(), c.dialog);
    // Starting on the Data tab must also have a page loaded.
    if (c.tab == ResultsTab::Data) {
        EXPECT_TRUE(session.current_page());
    }
    if (c.status == SessionStatus::Kind::Failed) {
        EXPECT_EQ(session.status().text, "Connection refused — retry when the server is reachable");
    }
}

using Kind = SessionStatus::Kind;
// Values are case-sensitive ("Data" stays on Query), an empty DB_CLIENT_ERROR still fails, and the
// Confirm switch replaces the statement that DB_CLIENT_CONFIRM would give.
INSTANTIATE_TEST_SUITE_P(Cases, StartEnvironment,
    ::testing::Values(
        EnvironmentCase { "nothing_set", {}, StartSwitch::None, ResultsTab::Query, "albums", Kind::Done, std::nullopt },
        EnvironmentCase { "table", { { "DB_CLIENT_TABLE", "tracks" } }, StartSwitch::None, ResultsTab::Query, "tracks",
            Kind::Done, std::nullopt },
        EnvironmentCase { "unknown_table_keeps_the_selection", { { "DB_CLIENT_TABLE", "nope" } }, StartSwitch::None,
            ResultsTab::Query, "albums", Kind::Done, std::nullopt },
        EnvironmentCase { "data_tab", { { "DB_CLIENT_TAB", "data" }, { "DB_CLIENT_TABLE", "tracks" } },
            StartSwitch::None, ResultsTab::Data, "tracks", Kind::Done, std::nullopt },
        EnvironmentCase { "capital_data_is_query", { { "DB_CLIENT_TAB", "Data" } }, StartSwitch::None,
            ResultsTab::Query, "albums", Kind::Done, std::nullopt },
        EnvironmentCase { "structure_tab", { { "DB_CLIENT_TAB", "structure" } }, StartSwitch::None,
            ResultsTab::Structure, "albums", Kind::Done, std::nullopt },
        EnvironmentCase { "empty_error_still_fails", { { "DB_CLIENT_ERROR", "" } }, StartSwitch::None,
            ResultsTab::Query, "albums", Kind::Failed, std::nullopt },
        EnvironmentCase { "confirm", { { "DB_CLIENT_CONFIRM", "1" } }, StartSwitch::None, ResultsTab::Query, "albums",
            Kind::Done, "DELETE FROM tracks" },
        EnvironmentCase { "modal", { { "DB_CLIENT_MODAL", "" } }, StartSwitch::None, ResultsTab::Query, "albums",
            Kind::Done, std::nullopt, true },
        EnvironmentCase { "confirm_switch_replaces_the_variable", { { "DB_CLIENT_CONFIRM", "1" } },
            StartSwitch::Confirm, ResultsTab::Query, "albums", Kind::Done, "DROP TABLE albums;" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(EmptyStart, IsBoundToTheDocumentAndShowsTheEmptyState)
{
    Workspace workspace(empty_start());
    DbClientApp& app = workspace.app();
    EXPECT_FALSE(app.is_sample_workspace());
    EXPECT_EQ(app.session().status().kind, Kind::Idle);
    EXPECT_NE(workspace.drawn_text().find("No connection yet"), std::string::npos);
    // In the empty layout the schema tree starts at y = 130.
    EXPECT_EQ(app.rects().schema_tree.top, 130);
    // With no connection the root has no tree of its own: the empty state speaks for it.
    auto const tree = workspace.harness().access_tree();
    EXPECT_EQ(vesk_ui::find_access_node(tree, "db.sidebar"), nullptr);
    EXPECT_NE(vesk_ui::find_access_node(tree, "db.new-connection"), nullptr);
}

} // namespace
} // namespace db_client::app
