/*
 * Overwrites an encoded action's kind with a given one, and looks up a resource's verb by id,
 * returning the first match or nullptr.
 */
#include "vesk_actions/resource/action_spec.hpp"

namespace vesk_actions::resource {

EncodedAction enforce_operation_type(EncodedAction action, std::string_view kind)
{
    action.kind = std::string(kind);
    return action;
}

ActionSpec const* Resource::verb(std::string_view verb_id) const
{
    for (auto const& candidate : verbs)
        if (candidate.verb_id == verb_id)
            return &candidate;
    return nullptr;
}

} // namespace vesk_actions::resource
