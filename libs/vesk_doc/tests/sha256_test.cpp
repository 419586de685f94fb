/*
 * Checks the SHA-256 function against the standard digests, from the empty input up to a million
 * repeated letters. It then checks that hashing a message given as two spans matches hashing it
 * whole, and that the hardware and portable block compressors reach the same state.
 */
#include "vesk_doc/sha256.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sha256_blocks.hpp"
#include "vesk_doc/ids.hpp"

namespace vesk_doc {
namespace {

std::string hex_of(std::string const& text)
{
    // The string's bytes are viewed as unsigned without copying, so the digest covers exactly
    // text.size() bytes.
    return to_hex(sha256({ reinterpret_cast<std::uint8_t const*>(text.data()), text.size() }));
}

TEST(Sha256, GivesTheStandardDigests)
{
    EXPECT_EQ(hex_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex_of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex_of(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PartsAndProcessorPathsAgree)
{
    std::mt19937 random(3);
    std::vector<std::uint8_t> bytes(300);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    // Lengths run 0, 7, ..., 294. Length 14 splits into spans of 4 and 10 bytes, and length 0 into
    // two empty spans.
    for (std::size_t length = 0; length <= bytes.size(); length += 7) {
        std::span<std::uint8_t const> message(bytes.data(), length);
        auto whole = sha256(message);
        EXPECT_EQ(sha256({ message.first(length / 3), message.subspan(length / 3) }), whole) << length;
    }
    std::uint32_t hardware[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::uint32_t portable[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // Four 64-byte blocks use the first 256 of the 300 random bytes. The starting state need not
    // be the standard one, since only the two paths are compared.
    sha256_blocks::compress(hardware, bytes.data(), 4);
    sha256_blocks::compress_portable(portable, bytes.data(), 4);
    EXPECT_TRUE(std::equal(std::begin(hardware), std::end(hardware), std::begin(portable)));
}

} // namespace
} // namespace vesk_doc
