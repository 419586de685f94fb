#pragma once

#include <cstdint>
#include <string>

namespace db_client {

/// The status line's content. Idle carries no text.
struct SessionStatus {
    enum class Kind : std::uint8_t { Idle, Working, Done, Failed };
    Kind kind = Kind::Idle;
    std::string text;

    bool operator==(SessionStatus const&) const = default;
};

} // namespace db_client
