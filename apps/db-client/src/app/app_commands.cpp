#include <memory>

#include "db_client_app.hpp"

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
    return commands;
}

// The query toolbar, left to right.
std::vector<std::unique_ptr<CommandButton>> DbClientApp::make_toolbar() const
{
    std::vector<std::unique_ptr<CommandButton>> toolbar;
    toolbar.push_back(std::make_unique<CommandButton>(m_commands, "db.query.run",
        CommandButton::Style { ButtonStyle::Emphasised, 13, true, "▶  Run", 150 }));
    toolbar.push_back(std::make_unique<CommandButton>(m_commands, "db.query.snippets",
        CommandButton::Style { ButtonStyle::Normal, 12.5, false, "Snippets ▾", 110 }));
    return toolbar;
}

} // namespace db_client::app
