#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace db_client::app {

/// The parts of the workspace that take the keyboard one at a time, in the order F6 visits them.
enum class Region : std::uint8_t { Connections, Tree, Editor, Results };

/// The regions shown now: the sidebar's two while it is revealed, the editor on the Query tab,
/// the results always.
std::vector<Region> shown_regions(bool sidebar_shown, bool editor_shown);

/// The region after `current` among `shown` (before it when `backwards`), wrapping; the first
/// shown (the last, backwards) when `current` is not among them.
Region next_region(std::span<Region const> shown, Region current, bool backwards);

} // namespace db_client::app
