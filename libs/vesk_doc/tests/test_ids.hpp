#pragma once

#include <cstdint>

#include "vesk_doc/ids.hpp"

namespace vesk_doc::testing {

/// An actor whose bytes are `first` followed by zeros: tests pick their order.
inline ActorId actor(std::uint8_t first)
{
    ActorId id;
    id.bytes[0] = first;
    return id;
}

inline ChangeHash hash(std::uint8_t first)
{
    ChangeHash id;
    id.bytes[0] = first;
    return id;
}

} // namespace vesk_doc::testing
