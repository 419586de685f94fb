#include "actor_table.hpp"

namespace vesk_doc {

std::uint32_t ActorTable::intern(ActorId const& actor)
{
    auto [it, inserted] = m_index.try_emplace(actor, static_cast<std::uint32_t>(m_actors.size()));
    if (inserted)
        m_actors.push_back(actor);
    return it->second;
}

std::optional<std::uint32_t> ActorTable::find(ActorId const& actor) const
{
    auto it = m_index.find(actor);
    if (it == m_index.end())
        return std::nullopt;
    return it->second;
}

} // namespace vesk_doc
