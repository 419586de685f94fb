#pragma once

#include <optional>
#include <string>

#include "vesk_actions/door/action_address.hpp"

namespace vesk_ui::search::provider {

/// What a search hit shows, and the action it runs when chosen.
struct SearchResult {
    std::string category;
    std::string title;
    std::string subtitle;
    /// U+0001 "action" U+001F followed by an encoded action address.
    std::string action_key;

    /// The action key for an address.
    static std::string action_key_for(vesk_actions::door::ActionAddress const& address);
    /// The same, for ids that are not held in an address.
    static std::string action_key_for(std::string_view resource_id, std::string_view verb_id);
    /// The address the action key names; nothing when the key names none.
    std::optional<vesk_actions::door::ActionAddress> action_address() const;

    bool operator==(SearchResult const&) const = default;
};

} // namespace vesk_ui::search::provider
