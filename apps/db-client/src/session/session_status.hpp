#pragma once

#include <cstdint>
#include <string>

namespace db_client {

/// The status line's content. Idle carries no text.
struct SessionStatus {
    enum class Kind : std::uint8_t { Idle, Working, Done, Failed };
    /// What the status is about: a failed export leaves the query and its result as they were.
    enum class Source : std::uint8_t { Query, Export };
    Kind kind = Kind::Idle;
    std::string text;
    Source source = Source::Query;

    bool operator==(SessionStatus const&) const = default;
};

} // namespace db_client
