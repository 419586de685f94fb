#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace db_client {

/// A 128-bit identifier; travels as text in its lower-case hyphenated form.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    /// A fresh random version 4 UUID from the operating system's random source.
    static Uuid random_v4();
    /// Parses the hyphenated form (either letter case); nothing for anything else.
    static std::optional<Uuid> parse(std::string_view text);

    std::string to_text() const;
    bool is_nil() const;

    auto operator<=>(Uuid const&) const = default;
};

struct UuidHash {
    std::size_t operator()(Uuid const& id) const noexcept;
};

} // namespace db_client
