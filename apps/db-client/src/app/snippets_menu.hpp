#pragma once

#include "vesk_ui/context_menu.hpp"

namespace db_client::app {

/// The Snippets button's menu: one item per ready-made query, in the order of `SNIPPETS`.
class SnippetsMenu : public vesk_ui::ContextMenu {
public:
    SnippetsMenu();

    std::string_view type_name() const override { return "db_client::app::SnippetsMenu"; }
};

} // namespace db_client::app
