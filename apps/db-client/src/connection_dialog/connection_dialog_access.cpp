// The dialog's accessibility tree, which replaces the workspace's while the dialog is open.
#include "connection_dialog.hpp"
#include "connection_security.hpp"

namespace db_client {

using namespace vesk_ui;

namespace {

// Kept in the same order as ENGINES in connection_dialog.cpp, so option i here names the engine
// that a press on engine_options[i] selects.
constexpr Engine ENGINES[] = { Engine::Sqlite, Engine::Postgres, Engine::Mysql };

// Builds a focusable button node. The ids given to it are the ones perform_semantic_action
// handles, so activating the node through the tree reaches cancel or save.
AccessNode button_node(std::string id, std::string label, Rect rect)
{
    AccessNode node;
    node.id = std::move(id);
    node.role = AccessRole::Button;
    node.label = std::move(label);
    node.states.focusable = true;
    node.rect = rect;
    return node;
}

} // namespace

AccessNode ConnectionDialog::tls_node() const
{
    AccessNode modes;
    modes.role = AccessRole::Group;
    modes.label = "TLS mode";
    // The group's description tells whether a mode is chosen or the automatic choice applies.
    modes.description = std::string(m_tls_mode ? TLS_LABEL : TLS_AUTOMATIC_LABEL);
    auto const offered = tls_modes_offered(m_engine);
    for (std::size_t index = 0; index < offered.size(); ++index) {
        AccessNode option;
        // The id is TLS_PREFIX plus the mode's key, which is what perform_semantic_action parses
        // back.
        option.id = "db.modal.tls:" + std::string(tls_mode_key(offered[index]));
        option.role = AccessRole::RadioButton;
        option.label = std::string(tls_mode_label(m_engine, offered[index]));
        option.states.selected = m_tls_mode == offered[index];
        option.states.focusable = true;
        // A mode without a laid-out box, e.g. before the first draw, gets an empty rect.
        option.rect = index < m_layout.tls_options.size() ? m_layout.tls_options[index] : Rect {};
        modes.children.push_back(std::move(option));
    }
    return modes;
}

AccessNode ConnectionDialog::field_node(std::uint8_t field, Rect box) const
{
    // This is the field's table entry, which supplies its control key and label.
    auto const& description = CONNECTION_FIELDS[field];
    AccessNode node;
    node.id = "db.modal.field:" + std::string(description.control_key);
    node.role = AccessRole::TextInput;
    node.label = std::string(description.access_label);
    node.states.focusable = true;
    node.states.focused = m_focused == field;
    node.rect = box;
    // A secret is never read out: the node says that it is protected, and nothing of its text.
    if (field == FIELD_PASSWORD)
        node.states.is_protected = true;
    else
        node.value = m_inputs[field]->text();
    return node;
}

// Returns nothing while closed. Otherwise the children come in this order: the engine group, one
// node per visible field, then Cancel and Save.
std::optional<AccessNode> ConnectionDialog::accessibility() const
{
    if (!m_open)
        return std::nullopt;
    AccessNode engines;
    engines.role = AccessRole::Group;
    engines.label = "Database engine";
    // The number of engine options follows the layout, not ENGINES.
    for (std::size_t index = 0; index < m_layout.engine_options.size(); ++index) {
        AccessNode option;
        option.id = "db.modal.engine:" + std::string(engine_key(ENGINES[index]));
        option.role = AccessRole::RadioButton;
        option.label = std::string(engine_label(ENGINES[index]));
        option.states.selected = ENGINES[index] == m_engine;
        option.states.focusable = true;
        option.rect = m_layout.engine_options[index];
        engines.children.push_back(std::move(option));
    }

    std::vector<AccessNode> children;
    children.push_back(std::move(engines));
    for (std::uint8_t field : visible_fields(m_engine)) {
        // The TLS group goes just before the CA file field, so it appears only for engines that
        // show that field.
        if (field == FIELD_TLS_CA_FILE)
            children.push_back(tls_node());
        auto const place = std::find_if(m_layout.fields.begin(), m_layout.fields.end(),
            [&](auto const& candidate) { return candidate.field == field; });
        // A field missing from the layout still gets a node, with an empty rect.
        children.push_back(field_node(field, place == m_layout.fields.end() ? Rect {} : place->box));
    }
    children.push_back(button_node("db.modal.cancel", "Cancel", m_layout.cancel));
    children.push_back(button_node("db.modal.save", "Save connection", m_layout.save));

    AccessNode dialog;
    dialog.role = AccessRole::Dialog;
    dialog.label = "New database connection";
    dialog.description = "Enter connection details. Passwords stay on this device.";
    dialog.rect = m_layout.card;
    return std::move(dialog).with_children(std::move(children));
}

} // namespace db_client
