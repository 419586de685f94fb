/*
 * Gives each actor a dense index in order of first sight, and caches the last index returned so
 * repeated lookups of one actor skip the hash map.
 */
#include "actor_table.hpp"

namespace vesk_doc {

std::uint32_t ActorTable::intern(ActorId const& actor)
{
    if (m_last && m_actors[*m_last] == actor)
        return *m_last;
    // A new actor takes the current size as its index (3 when three are known); a known actor
    // keeps the index it already has.
    auto [it, inserted] = m_index.try_emplace(actor, static_cast<std::uint32_t>(m_actors.size()));
    if (inserted)
        m_actors.push_back(actor);
    m_last = it->second;
    return it->second;
}

std::optional<std::uint32_t> ActorTable::find(ActorId const& actor) const
{
    if (m_last && m_actors[*m_last] == actor)
        return m_last;
    auto it = m_index.find(actor);
    if (it == m_index.end())
        return std::nullopt;
    m_last = it->second;
    return it->second;
}

} // namespace vesk_doc
