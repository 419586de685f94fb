#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vesk_doc/change.hpp"
#include "vesk_doc/ids.hpp"

namespace vesk_doc {

/// The actors a document knows, by a dense index that is local to this replica. Inside the
/// document every OpId's actor is such an index; ordering always compares the actor bytes,
/// never the index, so that every replica orders alike.
class ActorTable {
public:
    std::uint32_t intern(ActorId const& actor);
    std::optional<std::uint32_t> find(ActorId const& actor) const;

    ActorId const& operator[](std::uint32_t index) const { return m_actors[index]; }
    std::size_t size() const { return m_actors.size(); }

    /// Op id order: the greater counter, then the greater actor bytes.
    bool less(OpId a, OpId b) const
    {
        if (a.counter != b.counter)
            return a.counter < b.counter;
        return m_actors[a.actor] < m_actors[b.actor];
    }

private:
    std::vector<ActorId> m_actors;
    std::unordered_map<ActorId, std::uint32_t, ActorIdHash> m_index;
    /// Consecutive changes mostly come from one actor.
    mutable std::optional<std::uint32_t> m_last;
};

} // namespace vesk_doc
