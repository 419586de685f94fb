/*
 * Builds and reads the action keys that search results carry: a fixed prefix followed by the
 * resource and verb as ActionAddress encodes them, so an address can travel inside a result's key
 * string and be decoded back out of it.
 */
#include "vesk_ui/search/provider/search_result.hpp"

namespace vesk_ui::search::provider {

namespace {

constexpr std::string_view ACTION_KEY_PREFIX = "\x01" "action" "\x1F";

} // namespace

std::string SearchResult::action_key_for(vesk_actions::door::ActionAddress const& address)
{
    return action_key_for(address.resource_id, address.verb_id);
}

std::string SearchResult::action_key_for(std::string_view resource_id, std::string_view verb_id)
{
    std::string key(ACTION_KEY_PREFIX);
    vesk_actions::door::ActionAddress::append_encoded(key, resource_id, verb_id);
    return key;
}

std::optional<vesk_actions::door::ActionAddress> SearchResult::action_address() const
{
    // A key without the prefix, such as a plain verb name, is not an action key and yields no
    // address.
    if (!action_key.starts_with(ACTION_KEY_PREFIX))
        return std::nullopt;
    return vesk_actions::door::ActionAddress::decode(std::string_view(action_key).substr(ACTION_KEY_PREFIX.size()));
}

} // namespace vesk_ui::search::provider
