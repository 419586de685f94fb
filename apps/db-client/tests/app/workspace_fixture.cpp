/*
 * Builds what the app tests run on: an environment lookup over a fixed map, a launched root from
 * command-line arguments, workspace documents opened on a folder, and a Workspace that owns a test
 * harness around a root widget. A Workspace settles once when it is built. Each settle waits for
 * the session's pending replies, then runs one frame and runs until idle, so a test sees the
 * window only after every answer has been painted.
 */
#include "workspace_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "launch.hpp"
#include "vesk_ui/persist.hpp"

namespace db_client::app::testing {

Environment environment(std::map<std::string, std::string> values)
{
    // The map is moved into the lambda, so the lookup owns its values after the caller's map is
    // gone; any name not in it gives nullopt.
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto const found = values.find(std::string(name));
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

std::unique_ptr<vesk_ui::Widget> root_for(std::vector<char const*> arguments)
{
    return launch_root(vesk_ui::launch::LaunchArgs::parse(arguments));
}

WorkspaceDocument document_in(std::filesystem::path const& folder)
{
    // Removing first makes the document start from nothing; a folder that does not exist yet has
    // nothing to remove, and the copy then opens on the fresh folder.
    std::filesystem::remove_all(folder);
    return another_copy_in(folder);
}

WorkspaceDocument another_copy_in(std::filesystem::path const& folder)
{
    auto opened = vesk_ui::persist::open(folder);
    // A failed open fails the current test but still returns an empty document, so the caller goes
    // on and reports its own failures too.
    if (!opened) {
        ADD_FAILURE() << opened.error().message;
        return {};
    }
    return { std::move(opened->document), std::move(opened->folder), nullptr, std::nullopt };
}

std::string folder_bytes(std::filesystem::path const& folder)
{
    std::string all;
    // Files are joined in directory-iteration order, which the standard leaves unspecified, so the
    // result suits searching for text, not comparing whole byte strings.
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(file), {});
    }
    return all;
}

Workspace::Workspace(std::unique_ptr<vesk_ui::Widget> root, vesk_ui::Size size, vesk_ui::settings::UserSettings user)
    : m_harness(std::make_unique<vesk_ui::testing::Harness>(std::move(root), size, std::move(user)))
{
    settle();
}

Workspace Workspace::standard(StartSwitch chosen, std::map<std::string, std::string> env, vesk_ui::Size size)
{
    auto app = standard_start(chosen, environment(std::move(env)), vesk_ui::Clock::now());
    open_sidebar_for_width(*app, size.width);
    return Workspace(std::move(app), size);
}

void Workspace::settle()
{
    // Replies come first so that the frame draws what the worker answered, and idle frames then
    // finish anything that frame asked for.
    app().session().wait_for_replies();
    m_harness->run_frame();
    m_harness->run_until_idle();
}

std::string Workspace::drawn_text() const
{
    std::string joined;
    for (auto const& text : m_harness->scene().texts())
        joined += text + "\n";
    return joined;
}

std::string Workspace::connection_id(std::size_t index) { return app().session().connections().at(index).id.to_text(); }

} // namespace db_client::app::testing
