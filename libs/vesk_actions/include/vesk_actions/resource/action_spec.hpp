#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vesk_actions/resource/encoded_action.hpp"

namespace vesk_actions::resource {

/// An invocation's arguments.
class ActionArgs {
public:
    ActionArgs() = default;
    explicit ActionArgs(std::optional<std::string> value)
        : m_value(std::move(value))
    {
    }

    /// The text parameter "value", when the invoker gave one.
    std::optional<std::string> const& text() const { return m_value; }

private:
    std::optional<std::string> m_value;
};

/// The one optional text parameter of a verb, always named "value".
struct TextParameter {
    std::string label;
    std::string initial_text;
};

struct Unavailable {
    std::string code;
    std::string message;
};

/// How a host runs a verb: a numbered setting and its flag.
struct ExecutionSetting {
    std::uint8_t setting = 0;
    bool enabled = false;
};

using ActionEncoder = std::function<std::expected<EncodedAction, ActionError>(ActionArgs const&)>;

/// One verb of a resource: everything a command or search surface needs to offer and run it.
struct ActionSpec {
    std::string verb_id;
    std::string label;
    std::optional<TextParameter> parameter;
    std::string payload_kind;
    ActionEncoder encoder;
    /// 1 for verbs that change something, 2 for verbs that only show something.
    std::uint8_t effect_class = 1;
    std::optional<Unavailable> unavailable;
    bool is_destructive = false;
    std::optional<ExecutionSetting> execution_setting;

    ActionSpec& destructive()
    {
        is_destructive = true;
        return *this;
    }
    ActionSpec& execution(std::uint8_t setting, bool enabled)
    {
        execution_setting = ExecutionSetting { setting, enabled };
        return *this;
    }
};

/// Something a person can act on: a saved connection, a table, the workspace, ...
struct Resource {
    std::string id;
    std::string kind;
    std::string label;
    std::vector<ActionSpec> verbs;

    ActionSpec const* verb(std::string_view verb_id) const;
};

} // namespace vesk_actions::resource
