/*
 * Tells the toolkit's launcher how to start the database client and builds its root widget.
 * `descriptor` supplies the application id, the accepted switches, the root factories, the
 * configuration hook, the default window size and the document opener. `launch_root` turns the
 * launch arguments into a workspace document and picks the empty or standard start. It then opens
 * the sidebar for the window's width, shows the opener's first problem and opens each file given.
 */
#include "launch.hpp"

#include "db_action_object.hpp"
#include "start_state.hpp"
#include "vesk_ui/app.hpp"
#include "vesk_ui/persist.hpp"

namespace db_client::app {

vesk_ui::launch::Descriptor descriptor()
{
    vesk_ui::launch::Descriptor made;
    made.application_id = "so.vesk.db-client";
    made.switches = { "--empty", "--status", "--connect", "--confirm" };
    made.root_with_args = launch_root;
    made.root = empty_root;
    made.configure = configure_app;
    made.default_size = [] { return vesk_ui::launch::WindowSize { 1280, 800 }; };
    made.open_document = vesk_ui::persist::open;
    made.workspace_variable = "DB_CLIENT_WORKSPACE";
    return made;
}

namespace {

/// The document the launcher opened, or an unsaved one when it could not.
WorkspaceDocument workspace_document(vesk_ui::launch::LaunchArgs const& args)
{
    WorkspaceDocument document;
    // An opened document wins; the launcher's problem is recorded as unsaved only when no document
    // was opened.
    if (auto const& opened = args.document()) {
        document.doc = std::move(opened->document);
        document.folder = std::move(opened->folder);
        document.watch = opened->watch;
    } else if (auto const& problem = args.document_problem()) {
        document.unsaved = *problem;
    }
    // A folder that cannot be written is told at once, before anything is typed into it.
    (void)document.settle_layout();
    return document;
}

/// What the opener found but could not merge, shown once as the status.
void show_workspace_problems(vesk_ui::launch::LaunchArgs const& args, DbClientApp& root)
{
    // Only the first of the opener's problems becomes the status.
    if (auto const& opened = args.document(); opened && !opened->problems.empty())
        root.session().show_status({ SessionStatus::Kind::Failed, "The workspace folder: " + opened->problems.front() });
}

} // namespace

std::unique_ptr<vesk_ui::Widget> launch_root(vesk_ui::launch::LaunchArgs const& args)
{
    // Without an initial width from the launcher, 1280 is used, the same as the default window
    // width.
    double const width = args.initial_width() ? double(*args.initial_width()) : 1280.0;
    StartSwitch const chosen = start_switch(args);
    WorkspaceDocument document = workspace_document(args);
    std::unique_ptr<DbClientApp> root = chosen == StartSwitch::Empty
        ? empty_start(std::move(document))
        : standard_start(chosen, process_environment, vesk_ui::Clock::now(), std::move(document));
    // Files are opened last, one after another in the order given, once the root and its sidebar
    // are set up.
    open_sidebar_for_width(*root, width);
    show_workspace_problems(args, *root);
    for (auto const& file : args.files())
        root->open_database_file(file);
    return root;
}

// Starts empty with no arguments and no opened document.
std::unique_ptr<vesk_ui::Widget> empty_root() { return empty_start(); }

void configure_app(vesk_ui::app::App& app)
{
    register_db_action(app.action_registry_mut());
    app.set_window_title("Database Client");
}

} // namespace db_client::app
