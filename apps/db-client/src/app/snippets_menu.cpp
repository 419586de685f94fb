/*
 * Builds the Snippets menu from SNIPPETS, one item per entry, in array order.
 */
#include "snippets_menu.hpp"

#include "snippets.hpp"

namespace db_client::app {

namespace {

std::vector<vesk_ui::MenuItem> snippet_items()
{
    std::vector<vesk_ui::MenuItem> items;
    // Each id is "db.snippet:" followed by the index, so the third entry becomes "db.snippet:2".
    for (std::size_t index = 0; index < SNIPPETS.size(); ++index)
        items.push_back({ "db.snippet:" + std::to_string(index), std::string(SNIPPETS[index].label) });
    return items;
}

} // namespace

SnippetsMenu::SnippetsMenu()
    : ContextMenu("db.query.snippets-menu", snippet_items())
{
}

} // namespace db_client::app
