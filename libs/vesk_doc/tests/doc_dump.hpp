#pragma once

#include <string>

#include "vesk_doc/document.hpp"

namespace vesk_doc::testing {

/// The whole content of a document as text: map keys in byte order, typed scalars, texts quoted.
/// Two replicas with equal content give equal dumps.
std::string dump(Document const& doc);

} // namespace vesk_doc::testing
