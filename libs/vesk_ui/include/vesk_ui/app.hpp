#pragma once

#include <string>

#include "vesk_actions/registry/action_registry.hpp"

namespace vesk_ui {
class Host;
}

namespace vesk_ui::app {

/// The application object handed to the program's set-up callback. UI thread only.
class App {
public:
    explicit App(Host& host) : m_host(host) { }

    /// Where the program registers its replicated action kinds.
    vesk_actions::registry::ActionRegistry& action_registry_mut() { return m_registry; }
    void set_window_title(std::string title);

private:
    Host& m_host;
    vesk_actions::registry::ActionRegistry m_registry;
};

} // namespace vesk_ui::app
