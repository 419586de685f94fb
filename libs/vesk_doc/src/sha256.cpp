/*
 * Computes SHA-256 digests of one byte span, or of several spans hashed as one concatenated
 * message. Messages of at most 119 bytes are padded in a stack buffer and compressed as one or two
 * blocks. Longer ones stream through Sha256, which buffers partial blocks and pads in finish. Both
 * paths start from INITIAL_STATE, pass whole 64-byte blocks to sha256_blocks::compress and turn
 * the eight state words into bytes with digest_of.
 */
#include "vesk_doc/sha256.hpp"

#include <algorithm>
#include <cstring>

#include "sha256_blocks.hpp"

namespace vesk_doc {

namespace {

// The state every hash starts from; Sha256 and short_message_digest each take their own copy of
// it.
constexpr std::array<std::uint32_t, 8> INITIAL_STATE
    = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };

Sha256Digest digest_of(std::array<std::uint32_t, 8> const& state)
{
    Sha256Digest digest;
    for (std::size_t index = 0; index < 8; ++index) {
        // Swapping before the copy writes each word most significant byte first on a little-endian
        // processor, so word 0 fills digest bytes 0 to 3 in digest order.
        std::uint32_t word = __builtin_bswap32(state[index]);
        std::memcpy(digest.data() + 4 * index, &word, sizeof word);
    }
    return digest;
}

/// The message-to-digest part of SHA-256: buffering into 64-byte blocks and the final padding.
class Sha256 {
public:
    void update(std::span<std::uint8_t const> bytes)
    {
        m_length += bytes.size();
        if (m_buffered > 0) {
            std::size_t taken = std::min(bytes.size(), m_buffer.size() - m_buffered);
            std::memcpy(m_buffer.data() + m_buffered, bytes.data(), taken);
            m_buffered += taken;
            bytes = bytes.subspan(taken);
            if (m_buffered < m_buffer.size())
                return;
            sha256_blocks::compress(m_state.data(), m_buffer.data(), 1);
            m_buffered = 0;
        }
        std::size_t whole = bytes.size() / 64;
        if (whole > 0)
            sha256_blocks::compress(m_state.data(), bytes.data(), whole);
        bytes = bytes.subspan(whole * 64);
        if (!bytes.empty())
            std::memcpy(m_buffer.data(), bytes.data(), bytes.size());
        // Reaching here the buffer is empty, either from the start or just compressed, so the
        // leftover of under 64 bytes is the whole buffer.
        m_buffered = bytes.size();
    }

    Sha256Digest finish()
    {
        // The bit count is taken before the padding goes through update, which adds the padding to
        // m_length. Padding is 0x80, zeros, then the length big-endian, ending on a block
        // boundary. With 10 bytes buffered it is 46 + 8 bytes, one block; with 60 buffered it is
        // 60 + 8, two blocks.
        std::uint64_t bits = m_length * 8;
        std::uint8_t padding[72] = { 0x80 };
        std::size_t padding_length = (m_buffered < 56 ? 56 : 120) - m_buffered;
        for (int index = 0; index < 8; ++index)
            padding[padding_length + static_cast<std::size_t>(index)]
                = static_cast<std::uint8_t>(bits >> (56 - 8 * index));
        update({ padding, padding_length + 8 });
        return digest_of(m_state);
    }

private:
    std::array<std::uint32_t, 8> m_state = INITIAL_STATE;
    std::array<std::uint8_t, 64> m_buffer {};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};

/// Pads and hashes a message that fits in two blocks with its padding.
Sha256Digest short_message_digest(std::initializer_list<std::span<std::uint8_t const>> parts, std::size_t total)
{
    alignas(16) std::uint8_t blocks[128] = {};
    std::size_t filled = 0;
    for (auto part : parts) {
        if (!part.empty())
            std::memcpy(blocks + filled, part.data(), part.size());
        filled += part.size();
    }
    blocks[total] = 0x80;
    // With 55 bytes the 0x80 lands at byte 55 and the length fits in bytes 56 to 63; from 56 bytes
    // on the length moves to the second block. At 119 the 0x80 is the last byte before the length
    // at 120 to 127, which is why callers stop there.
    std::size_t block_count = total <= 55 ? 1 : 2;
    std::uint64_t bits = __builtin_bswap64(std::uint64_t(total) * 8);
    std::memcpy(blocks + block_count * 64 - 8, &bits, sizeof bits);
    std::array<std::uint32_t, 8> state = INITIAL_STATE;
    sha256_blocks::compress(state.data(), blocks, block_count);
    return digest_of(state);
}

} // namespace

Sha256Digest sha256(std::span<std::uint8_t const> bytes)
{
    return sha256({ bytes });
}

Sha256Digest sha256(std::initializer_list<std::span<std::uint8_t const>> parts)
{
    // A change is a few dozen bytes: pad it in place and hash one or two blocks directly.
    std::size_t total = 0;
    for (auto part : parts)
        total += part.size();
    if (total <= 119)
        return short_message_digest(parts, total);
    Sha256 hash;
    for (auto part : parts)
        hash.update(part);
    return hash.finish();
}

} // namespace vesk_doc
