#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace vesk_doc {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<std::uint8_t const> bytes);
/// The digest of several byte ranges taken one after another.
Sha256Digest sha256(std::initializer_list<std::span<std::uint8_t const>> parts);

} // namespace vesk_doc
