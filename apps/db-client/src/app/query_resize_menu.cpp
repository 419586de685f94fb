/*
 * Builds the divider's resize menu with its three items in the order the `Item` enum numbers them.
 */
#include "query_resize_menu.hpp"

namespace db_client::app {

QueryResizeMenu::QueryResizeMenu()
    : ContextMenu("db.query-resize-menu",
          { { "db.increase-query-height", "Increase query height" },
              { "db.decrease-query-height", "Decrease query height" },
              { "db.reset-query-height", "Reset automatic query height" } })
{
}

} // namespace db_client::app
