#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk_doc::sha256_blocks {

/// Runs the SHA-256 compression over `count` 64-byte blocks, with the processor's SHA
/// instructions where it has them.
void compress(std::uint32_t state[8], std::uint8_t const* blocks, std::size_t count);

/// The same in plain C++, whatever the processor.
void compress_portable(std::uint32_t state[8], std::uint8_t const* blocks, std::size_t count);

} // namespace vesk_doc::sha256_blocks
