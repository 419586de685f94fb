#pragma once

#include "vesk_doc/document.hpp"

// The layout's shared objects (the editor map and its text, the two lists) have one identity
// that every copy agrees on: the first change of every document creates them, and every copy
// makes that change byte for byte alike, so copies that start at once on an empty folder make
// the same objects instead of rival ones of which only one would be shown.

namespace db_client {

/// Applies the layout's first change when the document lacks it. Documents of earlier versions
/// created the objects themselves; theirs keep being shown, as that change's operations lose
/// every concurrent write (they have the smallest op ids a change can have).
void apply_layout(vesk_doc::Document& doc);

/// Merges what rival copies of the layout's objects hold (made by earlier versions, or the
/// layout's own objects written before an earlier version's document arrived) into the ones
/// shown, as writes of the open transaction: entries whose id the shown list lacks are copied,
/// and a rival text's content is appended once (a mark under the root records it). Gives
/// whether it wrote.
bool merge_layout_rivals(vesk_doc::Document& doc);

} // namespace db_client
