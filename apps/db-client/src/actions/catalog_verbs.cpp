/*
 * Builds the verbs the catalog attaches to its resources. Fixed verbs encode their operation or
 * edit to JSON once, when built, and return that same payload on every invocation. The parameter
 * verb keeps a callback instead and encodes a new DbAction from the invocation's text each time it
 * runs. Only operation verbs set an effect class.
 */
#include "catalog_verbs.hpp"

#include <memory>

#include "db_action_json.hpp"

namespace db_client {

namespace {

using vesk_actions::resource::ActionSpec;
using vesk_actions::resource::EncodedAction;

/// Copies of a verb (every column carries its table's "browse") share one encoded payload.
ActionSpec fixed_verb(std::string verb_id, std::string label, EncodedAction payload)
{
    ActionSpec verb;
    verb.verb_id = std::move(verb_id);
    verb.label = std::move(label);
    verb.payload_kind = payload.kind;
    // The payload is held through a shared pointer to const, so copying the ActionSpec shares it;
    // the invocation's arguments are ignored.
    verb.encoder = [payload = std::make_shared<EncodedAction const>(std::move(payload))](
                       vesk_actions::resource::ActionArgs const&)
        -> std::expected<EncodedAction, vesk_actions::resource::ActionError> { return *payload; };
    return verb;
}

} // namespace

ActionSpec operation_verb(
    std::string verb_id, std::string label, DbClientOperation const& operation, std::uint8_t effect_class)
{
    auto verb = fixed_verb(
        std::move(verb_id), std::move(label), { std::string(DB_CLIENT_OPERATION_KIND), encode_operation(operation) });
    verb.effect_class = effect_class;
    return verb;
}

ActionSpec db_action_verb(std::string verb_id, std::string label, DbAction const& action)
{
    return fixed_verb(std::move(verb_id), std::move(label), { std::string(DB_ACTION_KIND), encode_db_action(action) });
}

ActionSpec db_action_parameter_verb(std::string verb_id, std::string label,
    vesk_actions::resource::TextParameter parameter, std::function<DbAction(std::string text)> make_action)
{
    ActionSpec verb;
    verb.verb_id = std::move(verb_id);
    verb.label = std::move(label);
    verb.parameter = std::move(parameter);
    verb.payload_kind = std::string(DB_ACTION_KIND);
    // For rename, an absent value gives an empty name, which is passed to make_action unchanged.
    verb.encoder = [make_action = std::move(make_action)](vesk_actions::resource::ActionArgs const& args)
        -> std::expected<EncodedAction, vesk_actions::resource::ActionError> {
        return EncodedAction { std::string(DB_ACTION_KIND), encode_db_action(make_action(parameter_text(args))) };
    };
    return verb;
}

std::string parameter_text(vesk_actions::resource::ActionArgs const& args)
{
    // A missing text becomes "".
    return args.text().value_or("");
}

} // namespace db_client
