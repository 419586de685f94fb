#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk_doc/document.hpp"

namespace vesk_doc::bench {

/// Makes a workspace-shaped history in `doc` until it holds `changes` committed changes: an
/// editor map with an SQL text, lists of connection and saved-query entries (maps of scalars).
/// Most changes type or delete a character in the SQL text, some splice a word over a few
/// characters, a few add, rename or remove entries. A second replica edits concurrently and the
/// two exchange their changes now and then, so the history also holds merges. `doc` must hold
/// no changes yet. The same seed makes the same edits.
void make_workspace_edits(Document& doc, std::size_t changes, std::uint32_t seed);

} // namespace vesk_doc::bench
