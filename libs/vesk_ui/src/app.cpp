/*
 * Passes a new window title on to the app's host.
 */
#include "vesk_ui/app.hpp"

#include "vesk_ui/host.hpp"

namespace vesk_ui::app {

void App::set_window_title(std::string title) { m_host.set_title(std::move(title)); }

} // namespace vesk_ui::app
