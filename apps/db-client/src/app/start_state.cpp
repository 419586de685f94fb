/*
 * Chooses and builds the program's start state. The launch switch, read from the arguments, picks
 * at most one extra step. The environment is read through an `Environment` function, so callers
 * can supply their own lookup, and it can pick the sample workspace's table, tab, dialog, error
 * and confirmation. A separate helper opens or closes the sidebar at once to suit the window
 * width.
 */
#include "start_state.hpp"

#include <cstdlib>

#include "cell_value.hpp"
#include "startup_session.hpp"

namespace db_client::app {

StartSwitch start_switch(vesk_ui::launch::LaunchArgs const& args)
{
    // The order of these checks sets precedence: with both --empty and --status present, Empty
    // wins.
    if (args.has("--empty"))
        return StartSwitch::Empty;
    if (args.has("--status"))
        return StartSwitch::Status;
    if (args.has("--connect"))
        return StartSwitch::Connect;
    if (args.has("--confirm"))
        return StartSwitch::Confirm;
    return StartSwitch::None;
}

std::optional<std::string> process_environment(std::string_view name)
{
    // A value that is not valid UTF-8 counts as unset.
    char const* value = std::getenv(std::string(name).c_str());
    if (!value || !is_valid_utf8(value))
        return std::nullopt;
    return std::string(value);
}

std::unique_ptr<DbClientApp> standard_start(
    StartSwitch chosen, Environment const& environment, vesk_ui::TimePoint now, WorkspaceDocument document)
{
    // The table is selected before the tab is chosen.
    Session session = build_startup_session();
    if (auto const table = environment("DB_CLIENT_TABLE"))
        session.select_table_by_name(*table);
    if (auto const tab = environment("DB_CLIENT_TAB")) {
        // Any other value, including an empty one, selects the Query tab.
        if (*tab == "data")
            session.select_tab(ResultsTab::Data);
        else if (*tab == "structure")
            session.select_tab(ResultsTab::Structure);
        else
            session.select_tab(ResultsTab::Query);
    }
    // The session's replies are awaited before the app takes the session over.
    session.wait_for_replies();
    auto app = std::make_unique<DbClientApp>(std::move(session), true, std::move(document));
    // Only whether these variables are set matters; any value, even an empty one, triggers the
    // step.
    if (environment("DB_CLIENT_MODAL"))
        app->open_connection_dialog();
    if (environment("DB_CLIENT_ERROR"))
        app->session().show_status({ SessionStatus::Kind::Failed, "Connection refused — retry when the server is reachable" });
    if (environment("DB_CLIENT_CONFIRM"))
        app->set_pending_confirmation("DELETE FROM tracks");
    // The switch's step runs after the environment's steps.
    switch (chosen) {
    case StartSwitch::Status:
        app->pin_status_bubble(now);
        break;
    case StartSwitch::Connect:
        app->open_connection_dialog();
        break;
    case StartSwitch::Confirm:
        app->set_pending_confirmation("DROP TABLE albums;");
        break;
    // Empty and None add nothing to the sample workspace.
    case StartSwitch::Empty:
    case StartSwitch::None:
        break;
    }
    return app;
}

std::unique_ptr<DbClientApp> empty_start(WorkspaceDocument document)
{
    return std::make_unique<DbClientApp>(Session(), false, std::move(document));
}

void open_sidebar_for_width(DbClientApp& app, double width)
{
    // A width exactly equal to NARROW_WIDTH opens the sidebar. Setting reveal to 1 or 0 skips any
    // animation toward the new state.
    bool const open = width >= NARROW_WIDTH;
    app.sidebar().open = open ? vesk_ui::FlapOpen::Open : vesk_ui::FlapOpen::Closed;
    app.sidebar().reveal = open ? 1.0 : 0.0;
}

} // namespace db_client::app
