/*
 * Maps each action kind to the decoder that rebuilds an action from its payload. Registering a
 * kind again replaces its decoder, and decoding an unknown kind returns a DecodeError without
 * calling any decoder.
 */
#include "vesk_actions/registry/action_registry.hpp"

namespace vesk_actions::registry {

void ActionRegistry::register_kind(std::string kind, ActionDecoder decoder)
{
    m_decoders.insert_or_assign(std::move(kind), std::move(decoder));
}

bool ActionRegistry::has_kind(std::string_view kind) const
{
    return m_decoders.contains(kind);
}

std::expected<std::unique_ptr<Action>, DecodeError> ActionRegistry::decode(
    std::string_view kind, std::string_view payload) const
{
    auto const found = m_decoders.find(kind);
    if (found == m_decoders.end())
        return std::unexpected(DecodeError { std::string(kind), "no decoder is registered for this kind" });
    return found->second(payload);
}

} // namespace vesk_actions::registry
