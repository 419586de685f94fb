#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vesk_doc {

/// Who wrote a change: 16 random bytes, fresh for every running document. Two processes must
/// never write with the same actor.
struct ActorId {
    std::array<std::uint8_t, 16> bytes {};

    /// A fresh actor from the operating system's random source.
    static ActorId random();

    auto operator<=>(ActorId const&) const = default;
};

/// The SHA-256 hash that identifies a change.
struct ChangeHash {
    std::array<std::uint8_t, 32> bytes {};

    auto operator<=>(ChangeHash const&) const = default;
};

/// An object of the document: the id of the operation that created it. The root map has
/// counter 0 and the all-zero actor.
struct ObjId {
    std::uint64_t counter = 0;
    ActorId actor;

    bool is_root() const { return counter == 0; }
    auto operator<=>(ObjId const&) const = default;
};

inline constexpr ObjId ROOT {};

/// Lower-case hexadecimal text of any byte array (actor ids, hashes).
template <std::size_t N> std::string to_hex(std::array<std::uint8_t, N> const& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(N * 2);
    for (auto byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

struct ActorIdHash {
    std::size_t operator()(ActorId const& actor) const noexcept;
};

struct ChangeHashHash {
    std::size_t operator()(ChangeHash const& hash) const noexcept;
};

} // namespace vesk_doc
