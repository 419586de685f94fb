#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db_client_app.hpp"
#include "start_state.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace db_client::app::testing {

/// An environment holding exactly these variables.
Environment environment(std::map<std::string, std::string> values);

/// The root `launch_root` builds for these command-line arguments (the process environment is
/// the test's own, in which no DB_CLIENT_ variable is set).
std::unique_ptr<vesk_ui::Widget> root_for(std::vector<char const*> arguments);

/// One running copy's document on the workspace folder `folder`, which is emptied first.
WorkspaceDocument document_in(std::filesystem::path const& folder);
/// Another running copy's document on the folder as it is. Without the launcher's watch it
/// reads the folder at every frame, as if the watch had seen a change each time.
WorkspaceDocument another_copy_in(std::filesystem::path const& folder);
/// The bytes of every file in the folder, one after another.
std::string folder_bytes(std::filesystem::path const& folder);

/// A real window on the offscreen platform showing a workspace, settled after its first frames.
class Workspace {
public:
    explicit Workspace(std::unique_ptr<vesk_ui::Widget> root, vesk_ui::Size size = { 1280, 800 },
        vesk_ui::settings::UserSettings user = {});
    /// The standard start state with the switch and environment given.
    static Workspace standard(StartSwitch chosen = StartSwitch::None, std::map<std::string, std::string> env = {},
        vesk_ui::Size size = { 1280, 800 });

    DbClientApp& app() { return m_harness->root_as<DbClientApp>(); }
    vesk_ui::testing::Harness& harness() { return *m_harness; }
    /// Waits for the worker's answers, then lets the window paint what it asks for.
    void settle();
    /// Every text the last frame drew, joined by new lines.
    std::string drawn_text() const;
    /// The id of the connection at `index`, as text.
    std::string connection_id(std::size_t index);

private:
    std::unique_ptr<vesk_ui::testing::Harness> m_harness;
};

} // namespace db_client::app::testing
