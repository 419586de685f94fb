#pragma once

#include "vesk_ui/context_menu.hpp"

namespace db_client::app {

/// The divider's menu: increase, decrease, or reset to automatic height, in this order.
class QueryResizeMenu : public vesk_ui::ContextMenu {
public:
    enum Item : std::size_t { Increase = 0, Decrease = 1, Reset = 2 };

    QueryResizeMenu();

    std::string_view type_name() const override { return "db_client::app::QueryResizeMenu"; }
};

} // namespace db_client::app
