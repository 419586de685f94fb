#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "vesk_actions/registry/action.hpp"

namespace vesk_actions::registry {

/// A payload its kind's decoder refused, or a kind nobody registered.
struct DecodeError {
    std::string kind;
    std::string message;

    /// "<kind>: <message>", for logs and dispatch errors.
    std::string text() const { return kind + ": " + message; }
};

using ActionDecoder = std::function<std::expected<std::unique_ptr<Action>, DecodeError>(std::string_view payload)>;

/// The replicated action kinds a program speaks, each with the one decoder of its payloads.
/// Actions of collaborators arrive through the same decoders as the program's own. UI thread only.
class ActionRegistry {
public:
    /// Registering a kind again replaces its earlier decoder.
    void register_kind(std::string kind, ActionDecoder decoder);
    bool has_kind(std::string_view kind) const;
    [[nodiscard]] std::expected<std::unique_ptr<Action>, DecodeError> decode(
        std::string_view kind, std::string_view payload) const;

private:
    std::map<std::string, ActionDecoder, std::less<>> m_decoders;
};

} // namespace vesk_actions::registry
