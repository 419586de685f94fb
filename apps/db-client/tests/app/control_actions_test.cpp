/*
 * Checks, case by case, that each control id in the standard workspace answers only the action
 * kinds it takes. A case gives the id, either fixed or computed from the workspace (connection ids
 * differ from run to run). It also gives the kind, whether invoke must report it handled, and an
 * optional check on the app after the workspace settles. SetText cases carry "SELECT 42" as their
 * value and every other kind carries an empty text. The case name becomes the test's name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using testing::Workspace;
using vesk_ui::ActionKind;

// One row of the table. id is a function because some ids need the workspace built for the test,
// and effect may be left null when only the handled result matters.
struct ControlCase {
    char const* name;
    std::function<std::string(Workspace&)> id;
    ActionKind kind;
    bool handled;
    std::function<bool(DbClientApp const&)> effect = nullptr;
};

// Wraps a constant id in the function shape ControlCase expects.
std::function<std::string(Workspace&)> fixed(std::string id)
{
    return [id = std::move(id)](Workspace&) { return id; };
}

class ControlActions : public ::testing::TestWithParam<ControlCase> { };

TEST_P(ControlActions, AcceptOnlyTheirKinds)
{
    ControlCase const& c = GetParam();
    Workspace workspace = Workspace::standard();
    // The id is computed only after the workspace exists, because connection ids come from that
    // workspace.
    std::string const id = c.id(workspace);
    vesk_ui::ActionValue value { c.kind, c.kind == ActionKind::SetText ? "SELECT 42" : "" };
    EXPECT_EQ(workspace.harness().invoke(id, value), c.handled) << id;
    // Replies such as a table page arrive asynchronously, so the workspace settles before effect
    // looks at the app.
    workspace.settle();
    if (c.effect) {
        EXPECT_TRUE(c.effect(workspace.app()));
    }
}

// Table ids put a NUL character between schema and table, as in "db.table:main", NUL, "genres".
// The separator is appended as a char to a std::string, because a string literal would end at the
// NUL.
std::string table_id(char const* table) { return std::string("db.table:main") + '\0' + table; }

// The standard workspace starts with one query in history, so a run makes it 2, and of its three
// saved connections removing the third leaves 2. A refused export still leaves the status Done,
// and ids naming an unknown schema, table or connection are not handled.
INSTANTIATE_TEST_SUITE_P(Cases, ControlActions,
    ::testing::Values(
        ControlCase { "run", fixed("db.query.run"), ActionKind::Activate, true,
            [](DbClientApp const& app) { return app.session().history().size() == 2; } },
        ControlCase { "run_refuses_click", fixed("db.query.run"), ActionKind::Click, false },
        ControlCase { "toggle_takes_toggle", fixed("db.sidebar.toggle"), ActionKind::Toggle, true,
            [](DbClientApp const& app) { return !app.sidebar().wants_open(); } },
        ControlCase { "toggle_refuses_click", fixed("db.sidebar.toggle"), ActionKind::Click, false },
        ControlCase { "tab", fixed("db.tab:structure"), ActionKind::Activate, true,
            [](DbClientApp const& app) { return app.session().results_tab() == ResultsTab::Structure; } },
        ControlCase { "tab_refuses_click", fixed("db.tab:data"), ActionKind::Click, false },
        ControlCase { "editor_set_text", fixed("db.editor.sql"), ActionKind::SetText, true,
            [](DbClientApp const& app) { return app.editor().text() == "SELECT 42"; } },
        ControlCase { "editor_focus", fixed("db.editor.sql"), ActionKind::Click, true,
            [](DbClientApp const& app) { return app.editor().is_focused(); } },
        ControlCase { "editor_refuses_increase", fixed("db.editor.sql"), ActionKind::Increase, false },
        ControlCase { "export_refuses_click", fixed("db.results.export"), ActionKind::Click, false,
            [](DbClientApp const& app) { return app.session().status().kind == SessionStatus::Kind::Done; } },
        ControlCase { "snippets", fixed("db.query.snippets"), ActionKind::Activate, true,
            [](DbClientApp const& app) { return app.snippets_open(); } },
        ControlCase { "schema_toggles", fixed("db.schema:main"), ActionKind::Activate, true },
        ControlCase { "unknown_schema", fixed("db.schema:nope"), ActionKind::Activate, false },
        ControlCase { "table_opens", [](Workspace&) { return table_id("genres"); }, ActionKind::Click, true,
            [](DbClientApp const& app) { return app.session().current_page()->rows.size() == 6; } },
        ControlCase { "unknown_table", [](Workspace&) { return table_id("nope"); }, ActionKind::Activate, false },
        ControlCase { "connection", [](Workspace& w) { return "db.connection:" + w.connection_id(0); },
            ActionKind::Activate, true },
        ControlCase { "unknown_connection", fixed("db.connection:" + Uuid::random_v4().to_text()),
            ActionKind::Activate, false },
        ControlCase { "remove_demo", [](Workspace& w) { return "db.connection.remove:" + w.connection_id(2); },
            ActionKind::Activate, true, [](DbClientApp const& app) { return app.session().connections().size() == 2; } },
        ControlCase { "remove_refuses_click", [](Workspace& w) { return "db.connection.remove:" + w.connection_id(2); },
            ActionKind::Click, false },
        ControlCase { "remove_garbage", fixed("db.connection.remove:garbage"), ActionKind::Activate, false },
        ControlCase { "divider_increase", fixed("db.query-divider"), ActionKind::Increase, true,
            [](DbClientApp const& app) { return app.manual_height().has_value(); } },
        ControlCase { "unknown", fixed("db.nothing"), ActionKind::Activate, false }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace db_client::app
