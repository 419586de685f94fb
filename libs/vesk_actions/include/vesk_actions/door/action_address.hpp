#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vesk_actions::door {

/// Names one verb of one resource. Ids may hold any character; the text form round-trips them.
struct ActionAddress {
    std::string resource_id;
    std::string verb_id;

    /// "<resource>#<verb>", with '%', '#' and control characters of each id written as %XX.
    std::string encode() const;
    /// Appends the text `encode` gives for these ids, without making an address of them.
    static void append_encoded(std::string& out, std::string_view resource_id, std::string_view verb_id);
    /// The address an `encode` produced; nothing for any other text.
    static std::optional<ActionAddress> decode(std::string_view text);

    bool operator==(ActionAddress const&) const = default;
};

} // namespace vesk_actions::door
