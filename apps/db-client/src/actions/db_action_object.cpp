/*
 * Wraps a decoded DbAction as a registry Action, so payloads of kind "db_client.action" become
 * objects that apply the edit to the document through apply_db_action. register_db_action ties
 * that kind to decode_db_action_object. The object reports itself as replicated and committed on
 * apply, and describe_db_action gives its debug text.
 */
#include "db_action_object.hpp"

#include "apply_db_action.hpp"
#include "db_action_json.hpp"

namespace db_client {

namespace {

class DbActionObject final : public vesk_actions::registry::Action {
public:
    explicit DbActionObject(DbAction action)
        : m_action(std::move(action))
    {
    }

    std::string debug_text() const override { return describe_db_action(m_action); }
    std::expected<void, vesk_doc::Error> apply(vesk_doc::Document& doc) const override
    {
        return apply_db_action(m_action, doc);
    }
    bool is_local_only() const override { return false; }
    bool commits_on_apply() const override { return true; }

private:
    DbAction m_action;
};

} // namespace

std::expected<std::unique_ptr<vesk_actions::registry::Action>, vesk_actions::registry::DecodeError>
decode_db_action_object(std::string_view payload)
{
    auto action = decode_db_action(payload);
    // A payload that fails to decode becomes a DecodeError carrying the kind and the JSON error
    // text.
    if (!action)
        return std::unexpected(
            vesk_actions::registry::DecodeError { std::string(DB_ACTION_KIND), std::move(action.error()) });
    return std::make_unique<DbActionObject>(std::move(*action));
}

void register_db_action(vesk_actions::registry::ActionRegistry& registry)
{
    registry.register_kind(std::string(DB_ACTION_KIND), decode_db_action_object);
}

} // namespace db_client
