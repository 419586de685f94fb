/*
 * Lists the keyboard regions on screen in F6 order and steps through them, wrapping at both ends.
 */
#include "regions.hpp"

#include <algorithm>

namespace db_client::app {

std::vector<Region> shown_regions(bool sidebar_shown, bool editor_shown)
{
    std::vector<Region> shown;
    if (sidebar_shown)
        shown = { Region::Connections, Region::Tree };
    if (editor_shown)
        shown.push_back(Region::Editor);
    shown.push_back(Region::Results);
    return shown;
}

Region next_region(std::span<Region const> shown, Region current, bool backwards)
{
    // With no regions shown, focus stays where it is.
    if (shown.empty())
        return current;
    auto const found = std::ranges::find(shown, current);
    auto const count = std::ptrdiff_t(shown.size());
    if (found == shown.end())
        return backwards ? shown.back() : shown.front();
    // Going backwards adds count − 1, which equals −1 modulo count but keeps the index
    // non-negative. With four shown and the current one at 0, (0 + 3) % 4 = 3, the last region.
    std::ptrdiff_t const index = found - shown.begin() + (backwards ? count - 1 : 1);
    return shown[std::size_t(index % count)];
}

} // namespace db_client::app
