#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vesk_ui/persist.hpp"
#include "vesk_ui/widget.hpp"

namespace vesk_ui::app {
class App;
}

namespace vesk_ui::launch {

/// The command line as the program's root factory sees it.
class LaunchArgs {
public:
    /// Parses the arguments after the program name. `--window-width=N` (N from 320 to 16384)
    /// sets the initial width; a malformed width is ignored and reported in `problems`.
    /// `--workspace DIR` (or `--workspace=DIR`) names the workspace folder. Arguments that are
    /// not options (and all after `--`) are files to open.
    static LaunchArgs parse(std::span<char const* const> arguments);

    /// True when the switch `text[0..length)` was given.
    bool has(char const* text, std::size_t length) const;
    bool has(std::string_view text) const { return has(text.data(), text.size()); }
    std::optional<std::uint32_t> initial_width() const { return m_initial_width; }
    std::optional<std::filesystem::path> const& workspace() const { return m_workspace; }
    std::vector<std::string> const& arguments() const { return m_arguments; }
    std::vector<std::filesystem::path> const& files() const { return m_files; }
    std::vector<std::string> const& problems() const { return m_problems; }
    /// The workspace the launcher opened with the descriptor's opener, if any. The root factory
    /// may move it out; it is shared so the arguments stay copyable.
    std::shared_ptr<persist::OpenedWorkspace> const& document() const { return m_document; }
    void set_document(std::shared_ptr<persist::OpenedWorkspace> document) { m_document = std::move(document); }
    /// Why the opener could not open the workspace folder, when it could not: the program then
    /// runs on a document nothing saves, and should say so.
    std::optional<std::string> const& document_problem() const { return m_document_problem; }
    void set_document_problem(std::string problem) { m_document_problem = std::move(problem); }

private:
    std::vector<std::string> m_arguments;
    std::vector<std::filesystem::path> m_files;
    std::optional<std::uint32_t> m_initial_width;
    std::optional<std::filesystem::path> m_workspace;
    std::vector<std::string> m_problems;
    std::shared_ptr<persist::OpenedWorkspace> m_document;
    std::optional<std::string> m_document_problem;
};

struct WindowSize {
    std::int32_t width = 1280;
    std::int32_t height = 800;
};

/// What a program gives the launcher.
struct Descriptor {
    /// Reverse-domain id; the window's desktop identity (class and desktop file name).
    std::string application_id;
    /// The switches the program understands, for `--help`.
    std::vector<std::string> switches;
    /// Builds the root widget from the launch arguments; used when present.
    std::function<std::unique_ptr<Widget>(LaunchArgs const&)> root_with_args;
    /// Builds the root widget without arguments; used when `root_with_args` is absent.
    std::function<std::unique_ptr<Widget>()> root;
    /// Finishes setting up the application once the root exists.
    std::function<void(app::App&)> configure;
    /// The window size when the command line sets none.
    std::function<WindowSize()> default_size;
    /// Opens the workspace folder before the root is built (`persist::open`); when it fails the
    /// program runs on an unsaved document and the failure is printed. While the window is open
    /// the folder is watched (`persist::FolderWatch`), and a frame is asked for when a
    /// collaborator wrote to it.
    std::function<std::expected<persist::OpenedWorkspace, vesk_doc::Error>(std::filesystem::path const& folder)>
        open_document;
    /// The environment variable that names the workspace folder when the command line does not
    /// (`persist::workspace_directory`); none when empty.
    std::string workspace_variable;
};

/// Runs the program and ends the process; never returns.
///
/// Order: application object, root factory, set-up callback, size callback, window, event loop.
/// With VESK_UI_SNAPSHOT=<file.png> set, the first settled frame is written there and the process
/// exits 0 (1 when the file cannot be written) without waiting for input.
[[noreturn]] void run_or_exit(Descriptor const& descriptor, int argc, char** argv);
/// As above, with the process's own command line.
[[noreturn]] void run_or_exit(Descriptor const& descriptor);

} // namespace vesk_ui::launch
