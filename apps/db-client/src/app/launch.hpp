#pragma once

#include <memory>

#include "vesk_ui/launch.hpp"

namespace vesk_ui::app {
class App;
}

namespace db_client::app {

/// What the program hands the toolkit's launcher.
vesk_ui::launch::Descriptor descriptor();

/// The root for the launch arguments: the start state the first switch asks for, with the
/// sidebar open or closed by the initial window width.
std::unique_ptr<vesk_ui::Widget> launch_root(vesk_ui::launch::LaunchArgs const& args);
/// The empty start state, its sidebar left to follow the window width.
std::unique_ptr<vesk_ui::Widget> empty_root();
/// Titles the window.
void configure_app(vesk_ui::app::App& app);

} // namespace db_client::app
