#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "connection_fields.hpp"
#include "dialog_layout.hpp"
#include "engine.hpp"
#include "vesk_ui/text_input.hpp"
#include "vesk_ui/widget.hpp"

namespace db_client {

/// The modal card in which the user enters a new saved connection.
///
/// How it works:
///   1. the workspace holds it and, while it is open, hands it every input event, every control
///      action whose id starts with "db.modal.", and its accessibility tree in place of its own;
///   2. the eight inputs are held here, not in the widget tree: the dialog places them, passes
///      them events and sets their focus, and only the engine's fields are shown;
///   3. drawing rebuilds the hit regions that pointer presses are tested against;
///   4. saving builds a `SavedConnection`, closes, and hands it to the save callback.
/// The password goes nowhere but into the connection handed over: its input is masked and its
/// accessibility node is protected and carries no value. UI thread only.
class ConnectionDialog final : public vesk_ui::Widget {
public:
    /// Receives a saved connection, its password included; the receiver keeps the password in
    /// memory only.
    using SaveHandler = std::function<void(SavedConnection)>;

    ConnectionDialog();
    ~ConnectionDialog() override;

    void set_save_handler(SaveHandler handler) { m_on_save = std::move(handler); }

    /// Opens with every field reset: PostgreSQL, "New connection" on "localhost":5432, the name
    /// field focused.
    void open();
    void close();
    /// Gives the field of that index the focus (NO_FIELD: none) and takes it from the others.
    void focus(std::uint8_t field);
    /// Switches the engine; a server engine gets its default port into an empty port field, and
    /// a focused field the engine does not show gives the focus to the name field.
    void set_engine(Engine engine);
    /// Chooses a TLS mode, or none for the automatic choice; a mode the engine does not offer
    /// chooses none.
    void set_tls_mode(std::optional<TlsMode> mode);
    /// The connection the fields describe, under a fresh id; it never fails.
    SavedConnection build_connection() const;
    /// Builds the connection, closes, and hands the connection to the save callback.
    void save();

    bool is_open() const { return m_open; }
    Engine engine() const { return m_engine; }
    std::optional<TlsMode> tls_mode() const { return m_tls_mode; }
    std::uint8_t focused_field() const { return m_focused; }
    vesk_ui::TextInput const& input(std::uint8_t field) const { return *m_inputs[field]; }

    std::string_view type_name() const override { return "db_client::app::ConnectionDialog"; }
    void draw(vesk_ui::DrawContext& context) override;
    vesk_ui::CursorShape cursor_shape(vesk_ui::Point position) const override;
    std::optional<vesk_ui::Rect> ime_cursor_rect() const override;
    bool accepts_text_input() const override;
    std::optional<vesk_ui::AccessNode> accessibility() const override;
    std::optional<vesk_ui::Layer> layer() const override;
    /// Handles every id starting with "db.modal." while open (unlisted ids and kinds do nothing).
    bool perform_semantic_action(
        vesk_ui::Context& context, std::string_view control_id, vesk_ui::ActionValue const& value) override;

protected:
    bool on_pointer_move(vesk_ui::Context& context, vesk_ui::PointerMove const& event) override;
    bool on_pointer_press(vesk_ui::Context& context, vesk_ui::PointerPress const& event) override;
    bool on_pointer_release(vesk_ui::Context& context, vesk_ui::PointerRelease const& event) override;
    bool on_wheel(vesk_ui::Context& context, vesk_ui::Wheel const& event) override;
    bool on_key_press(vesk_ui::Context& context, vesk_ui::KeyPress const& event) override;
    bool on_key_release(vesk_ui::Context& context, vesk_ui::KeyRelease const& event) override;
    bool on_text_commit(vesk_ui::Context& context, vesk_ui::TextCommit const& event) override;
    bool on_preedit(vesk_ui::Context& context, vesk_ui::Preedit const& event) override;

private:
    class Painter;

    /// Passes an event to the focused input; consumed whatever the input does, while open.
    bool to_focused_input(vesk_ui::Context& context, vesk_ui::Event const& event);
    std::optional<std::uint8_t> field_at(vesk_ui::Point position) const;
    vesk_ui::AccessNode field_node(std::uint8_t field, vesk_ui::Rect box) const;
    /// The TLS modes as a group of radio buttons, with what no choice means as its description.
    vesk_ui::AccessNode tls_node() const;

    std::array<std::unique_ptr<vesk_ui::TextInput>, FIELD_COUNT> m_inputs;
    SaveHandler m_on_save;
    /// The hit regions of the last drawn frame.
    DialogLayout m_layout;
    vesk_ui::Point m_pointer;
    Engine m_engine = Engine::Postgres;
    std::optional<TlsMode> m_tls_mode;
    std::uint8_t m_focused = NO_FIELD;
    bool m_open = false;
};

} // namespace db_client
