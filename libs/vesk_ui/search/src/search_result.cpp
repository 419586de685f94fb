#include "vesk_ui/search/provider/search_result.hpp"

namespace vesk_ui::search::provider {

namespace {

constexpr std::string_view ACTION_KEY_PREFIX = "\x01" "action" "\x1F";

} // namespace

std::string SearchResult::action_key_for(vesk_actions::door::ActionAddress const& address)
{
    return std::string(ACTION_KEY_PREFIX) + address.encode();
}

std::optional<vesk_actions::door::ActionAddress> SearchResult::action_address() const
{
    if (!action_key.starts_with(ACTION_KEY_PREFIX))
        return std::nullopt;
    return vesk_actions::door::ActionAddress::decode(std::string_view(action_key).substr(ACTION_KEY_PREFIX.size()));
}

} // namespace vesk_ui::search::provider
