#include <memory>

#include "db_client_app.hpp"
#include "vesk_ui/appearance.hpp"

namespace db_client::app {

using namespace vesk_ui;

// Every command of the workspace, declared once: the keyboard, the palette, the control
// actions, the buttons that show them and what those buttons tell assistive technology all
// read these declarations.
Commands DbClientApp::declare_commands()
{
    Commands commands;
    commands.add({ .id = "db.query.run",
        .label = "Run query",
        .shortcut = Shortcut { Key::Enter },
        .run = [this](Context&) { request_run(); } });
    commands.add({ .id = "db.query.run-script",
        .label = "Run script",
        .shortcut = Shortcut { Key::Enter, 0, true, true },
        .run = [this](Context&) { request_run(RunScope::Script); },
        // The palette offers the workspace's own Run script verb, which holds the text.
        .in_palette = false });
    // Escape reaches it only when no menu, card or dialog is open: those take every key.
    commands.add({ .id = "db.query.stop",
        .label = "Stop query",
        .shortcut = Shortcut { Key::Escape, 0, false },
        .unavailable = [this] { return m_session.running() ? std::nullopt : std::optional<std::string>("No query is running"); },
        .run = [this](Context&) { stop_query(); },
        // The palette offers the workspace's own Stop query verb.
        .in_palette = false });
    commands.add({ .id = "db.results.commit",
        .label = "Commit",
        .unavailable = [this] {
            return m_session.transaction() == TransactionState::Open ? std::nullopt
                                                                     : std::optional<std::string>("No transaction is open");
        },
        .run = [this](Context&) { run_statements({ ScriptStatement { "COMMIT", 0 } }); },
        // The palette has Commit transaction and Roll back transaction.
        .in_palette = false });
    commands.add({ .id = "db.results.rollback",
        .label = "Rollback",
        .unavailable = [this] {
            return m_session.transaction() == TransactionState::None ? std::optional<std::string>("No transaction is open")
                                                                     : std::nullopt;
        },
        .run = [this](Context&) { run_statements({ ScriptStatement { "ROLLBACK", 0 } }); },
        .in_palette = false });
    commands.add({ .id = "db.query.snippets",
        .label = "SQL snippets",
        .run = [this](Context& context) { toggle_snippets_menu(context); },
        .expanded = [this] { return m_snippets_menu.is_open(); },
        .in_palette = false });
    commands.add({ .id = "db.results.export",
        .label = "Export…",
        .unavailable = [this] { return shown_result_export_refusal(); },
        .run = [this](Context&) { export_shown_result(); },
        // The palette offers the result's own Export… verb.
        .in_palette = false });
    commands.add({ .id = "db.new-connection",
        .label = "New connection",
        .shortcut = Shortcut { Key::Character, U'n' },
        .run = [this](Context& context) {
            open_connection_dialog();
            context.request_layout();
        } });
    commands.add({ .id = "db.quit",
        .label = "Quit",
        .shortcut = Shortcut { Key::Character, U'q' },
        .run = [](Context& context) { context.request_close(); } });
    // Kept for this user on this machine; the shared workspace never carries it.
    struct ThemeCommand {
        char const* id;
        char const* label;
        appearance::ThemeChoice choice;
    };
    for (ThemeCommand const& theme : { ThemeCommand { "db.theme.system", "Theme: follow the desktop", appearance::ThemeChoice::System },
             ThemeCommand { "db.theme.light", "Theme: light", appearance::ThemeChoice::Light },
             ThemeCommand { "db.theme.dark", "Theme: dark", appearance::ThemeChoice::Dark } })
        commands.add({ .id = theme.id,
            .label = theme.label,
            .run = [choice = theme.choice](Context& context) { context.choose_theme(choice); } });
    return commands;
}

// The query toolbar, left to right.
std::vector<std::unique_ptr<CommandButton>> DbClientApp::make_toolbar() const
{
    std::vector<std::unique_ptr<CommandButton>> toolbar;
    toolbar.push_back(std::make_unique<CommandButton>(m_commands, "db.query.run",
        CommandButton::Style { ButtonStyle::Emphasised, 13, true, "▶  Run", 150 }));
    // Drawn in Run's place while a query runs.
    toolbar.push_back(std::make_unique<CommandButton>(m_commands, "db.query.stop",
        CommandButton::Style { ButtonStyle::Danger, 13, true, "■  Stop", 150 }));
    toolbar.push_back(std::make_unique<CommandButton>(m_commands, "db.query.snippets",
        CommandButton::Style { ButtonStyle::Normal, 12.5, false, "Snippets ▾", 110 }));
    return toolbar;
}

} // namespace db_client::app
