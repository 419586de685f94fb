#pragma once

#include "vesk_doc/text_diff.hpp"

namespace vesk_ui::doc {

/// Replaces the whole content of a text object by splicing only what differs from the new text;
/// the document library holds the one implementation.
using vesk_doc::splice_text_diffed;

} // namespace vesk_ui::doc
