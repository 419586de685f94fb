#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db_client_app.hpp"
#include "vesk_ui/launch.hpp"

namespace db_client::app {

/// The launch switch that selects the start state; the first present in this order wins.
enum class StartSwitch : std::uint8_t { Empty, Status, Connect, Confirm, None };

StartSwitch start_switch(vesk_ui::launch::LaunchArgs const& args);

/// Looks up an environment variable; nothing when it is unset.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;
/// The process's own environment.
std::optional<std::string> process_environment(std::string_view name);

/// The sample workspace: the sample database connected and queried, the demo connections, the
/// table, tab, dialog, error and confirmation the environment asks for, then the switch.
std::unique_ptr<DbClientApp> standard_start(
    StartSwitch chosen, Environment const& environment, vesk_ui::TimePoint now, WorkspaceDocument document = {});

/// An empty workspace bound to the shared document; no environment variable is consulted.
std::unique_ptr<DbClientApp> empty_start(WorkspaceDocument document = {});

/// Opens the sidebar in windows at least NARROW_WIDTH wide and closes it in narrower ones, at
/// once, without animating.
void open_sidebar_for_width(DbClientApp& app, double width);

} // namespace db_client::app
