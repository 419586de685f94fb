/*
 * Handles input and semantic actions for the connection dialog. While it is closed, every handler
 * returns false so the event can go elsewhere; while it is open, every handler consumes the event.
 * Pointer presses are tested against the hit regions that the last draw stored in m_layout, in
 * this order: save, cancel, engine options, TLS options, fields, and finally the area outside the
 * card. Other events go to the focused input. Engine and TLS state are coupled: set_engine
 * re-checks the TLS mode and the port, and build_connection reads all of it when the connection is
 * saved.
 */
#include "connection_dialog.hpp"

#include <algorithm>

#include "connection_security.hpp"
#include "query_result.hpp"

namespace db_client {

namespace {

using namespace vesk_ui;

// Each id the dialog answers starts with MODAL_PREFIX. The longer prefixes are each followed by a
// key that picks an engine, a field or a TLS mode, e.g. "db.modal.engine:" plus an engine key.
constexpr std::string_view MODAL_PREFIX = "db.modal.";
constexpr std::string_view ENGINE_PREFIX = "db.modal.engine:";
constexpr std::string_view FIELD_PREFIX = "db.modal.field:";
constexpr std::string_view TLS_PREFIX = "db.modal.tls:";
// A press on engine_options[i] selects ENGINES[i], but the drawing casts i straight to Engine.
// This order and the enum's order must therefore agree, as must the copy in the accessibility
// file.
constexpr Engine ENGINES[] = { Engine::Sqlite, Engine::Postgres, Engine::Mysql };

// Plain activation only focuses a field; SetText also replaces the field's text.
bool is_plain_activation(ActionKind kind)
{
    return kind == ActionKind::Activate || kind == ActionKind::Click;
}

} // namespace

// Input i is built from CONNECTION_FIELDS[i], so m_inputs[FIELD_X] is that field's input
// everywhere in the dialog.
ConnectionDialog::ConnectionDialog()
{
    for (std::size_t index = 0; index < FIELD_COUNT; ++index) {
        auto const& field = CONNECTION_FIELDS[index];
        m_inputs[index] = std::make_unique<TextInput>(std::string(field.widget_id), std::string(field.initial_text));
        m_inputs[index]->set_label(std::string(field.access_label));
    }
    m_inputs[FIELD_PASSWORD]->set_masked(true);
}

ConnectionDialog::~ConnectionDialog() = default;

void ConnectionDialog::open()
{
    m_open = true;
    // Each opening starts over with PostgreSQL and the automatic TLS choice, whatever was chosen
    // last time.
    m_engine = Engine::Postgres;
    m_tls_mode.reset();
    // Every field returns to its initial text first; the name field is then overwritten with its
    // own default.
    for (std::size_t index = 0; index < FIELD_COUNT; ++index)
        m_inputs[index]->set_text(CONNECTION_FIELDS[index].initial_text);
    m_inputs[FIELD_NAME]->set_text("New connection");
    focus(FIELD_NAME);
}

void ConnectionDialog::close()
{
    m_open = false;
    focus(NO_FIELD);
}

void ConnectionDialog::focus(std::uint8_t field)
{
    // Any index of FIELD_COUNT or more, NO_FIELD included, clears the focus. Because every input's
    // flag is rewritten, at most one input is focused.
    m_focused = field < FIELD_COUNT ? field : NO_FIELD;
    for (std::size_t index = 0; index < FIELD_COUNT; ++index)
        m_inputs[index]->set_focused(index == m_focused);
}

void ConnectionDialog::set_engine(Engine engine)
{
    m_engine = engine;
    // Re-applying the current mode drops it when the new engine does not offer it.
    set_tls_mode(m_tls_mode);
    // The port follows the engine unless the user typed one of their own.
    std::string const& port = m_inputs[FIELD_PORT]->text();
    // The port counts as the user's own only when it is non-empty and differs from both server
    // defaults. So switching from PostgreSQL to MySQL replaces the PostgreSQL default with
    // MySQL's, while a typed "6543" stays. SQLite never touches the port.
    bool const chosen = !port.empty() && port != std::to_string(engine_default_port(Engine::Postgres))
        && port != std::to_string(engine_default_port(Engine::Mysql));
    if (engine != Engine::Sqlite && !chosen)
        m_inputs[FIELD_PORT]->set_text(std::to_string(engine_default_port(engine)));
    // Keeps the focus off a field the new engine hides.
    if (m_focused != NO_FIELD && !is_visible(engine, m_focused))
        focus(FIELD_NAME);
}

void ConnectionDialog::set_tls_mode(std::optional<TlsMode> mode)
{
    auto const offered = tls_modes_offered(m_engine);
    // known is false for nullopt, and for any mode missing from the engine's list; both cases
    // store nullopt, the automatic choice.
    bool const known = mode && std::find(offered.begin(), offered.end(), *mode) != offered.end();
    m_tls_mode = known ? mode : std::nullopt;
}

SavedConnection ConnectionDialog::build_connection() const
{
    // Unicode white space, as SQL text is trimmed.
    std::string name(trim_sql(m_inputs[FIELD_NAME]->text()));
    // A name that is empty after trimming becomes "Untitled".
    if (name.empty())
        name = "Untitled";
    // Starts from the engine's fresh connection; the fields then overwrite its values.
    SavedConnection connection = new_saved_connection(m_engine);
    connection.name = std::move(name);
    connection.host = m_inputs[FIELD_HOST]->text();
    connection.database = m_inputs[FIELD_DATABASE]->text();
    connection.user = m_inputs[FIELD_USER]->text();
    connection.password = m_inputs[FIELD_PASSWORD]->text();
    connection.file_path = m_inputs[FIELD_FILE_PATH]->text();
    connection.port = parse_port(m_inputs[FIELD_PORT]->text(), m_engine);
    // For SQLite the TLS values stay as new_saved_connection set them, even if a mode was chosen
    // under a server engine.
    if (m_engine != Engine::Sqlite) {
        connection.tls_mode = m_tls_mode;
        connection.tls_ca_file = m_inputs[FIELD_TLS_CA_FILE]->text();
    }
    return connection;
}

void ConnectionDialog::save()
{
    // The connection is built before close, and the handler runs after it. So the handler gets the
    // typed values and finds the dialog already closed.
    SavedConnection connection = build_connection();
    close();
    if (m_on_save)
        m_on_save(std::move(connection));
}

bool ConnectionDialog::perform_semantic_action(Context& context, std::string_view control_id, ActionValue const& value)
{
    // Returning false here lets the workspace handle ids that are not the dialog's. Any prefixed
    // id, including an unknown key or kind, is consumed below.
    if (!m_open || !control_id.starts_with(MODAL_PREFIX))
        return false;
    context.request_frame();
    // Cancel and save react only to Activate, while the engine and TLS options also accept Toggle.
    if (control_id == "db.modal.cancel" && value.kind == ActionKind::Activate) {
        close();
    } else if (control_id == "db.modal.save" && value.kind == ActionKind::Activate) {
        save();
    } else if (control_id.starts_with(ENGINE_PREFIX)) {
        auto const engine = engine_by_key(control_id.substr(ENGINE_PREFIX.size()));
        if (engine && (value.kind == ActionKind::Activate || value.kind == ActionKind::Toggle))
            set_engine(*engine);
    } else if (control_id.starts_with(TLS_PREFIX)) {
        auto const mode = tls_mode_by_key(control_id.substr(TLS_PREFIX.size()));
        if (mode && (value.kind == ActionKind::Activate || value.kind == ActionKind::Toggle))
            set_tls_mode(m_tls_mode == mode ? std::nullopt : mode);
    } else if (control_id.starts_with(FIELD_PREFIX)) {
        auto const field = field_by_key(control_id.substr(FIELD_PREFIX.size()));
        // A SetText both replaces the field's text and focuses the field. An unknown field key
        // changes nothing but is still consumed.
        if (field && value.kind == ActionKind::SetText)
            m_inputs[*field]->set_text(value.text);
        if (field && (is_plain_activation(value.kind) || value.kind == ActionKind::SetText))
            focus(*field);
    }
    return true;
}

std::optional<std::uint8_t> ConnectionDialog::field_at(Point position) const
{
    // Returns the first laid-out field whose box holds the point, in the order of m_layout.fields.
    for (auto const& place : m_layout.fields) {
        if (place.box.contains(position))
            return place.field;
    }
    return std::nullopt;
}

bool ConnectionDialog::to_focused_input(Context& context, Event const& event)
{
    if (!m_open)
        return false;
    // The event is consumed even with no field focused, so nothing falls through to the workspace
    // behind the modal.
    if (m_focused != NO_FIELD)
        m_inputs[m_focused]->handle_event(context, event);
    context.request_frame();
    return true;
}

bool ConnectionDialog::on_pointer_move(Context& context, PointerMove const& event)
{
    if (!m_open)
        return false;
    // The stored position drives hover painting. Every visible input gets the move, not only the
    // focused one.
    m_pointer = event.position;
    for (std::uint8_t field : visible_fields(m_engine))
        m_inputs[field]->handle_event(context, event);
    context.request_frame();
    return true;
}

bool ConnectionDialog::on_pointer_press(Context& context, PointerPress const& event)
{
    if (!m_open)
        return false;
    // Other buttons skip the hit tests and only go to the focused input.
    if (event.button != PointerButton::Left)
        return to_focused_input(context, event);
    context.request_frame();
    Point const at = event.position;
    if (m_layout.save.contains(at)) {
        save();
        return true;
    }
    if (m_layout.cancel.contains(at)) {
        close();
        return true;
    }
    for (std::size_t index = 0; index < m_layout.engine_options.size(); ++index) {
        if (m_layout.engine_options[index].contains(at)) {
            set_engine(ENGINES[index]);
            return true;
        }
    }
    auto const modes = tls_modes_offered(m_engine);
    // Bounded by both counts, so a layout with more option boxes than offered modes never indexes
    // past the modes.
    for (std::size_t index = 0; index < m_layout.tls_options.size() && index < modes.size(); ++index) {
        if (m_layout.tls_options[index].contains(at)) {
            // The chosen mode pressed again goes back to the automatic choice.
            set_tls_mode(m_tls_mode == modes[index] ? std::nullopt : std::optional(modes[index]));
            return true;
        }
    }
    if (auto const field = field_at(at)) {
        // The input is focused before it gets the press, so it handles the press as the focused
        // input.
        focus(*field);
        m_inputs[*field]->handle_event(context, event);
        return true;
    }
    // A press on the card that misses every control clears the focus. A press outside the card
    // closes the dialog and discards what was entered.
    focus(NO_FIELD);
    if (!m_layout.card.contains(at))
        close();
    return true;
}

bool ConnectionDialog::on_key_press(Context& context, KeyPress const& event)
{
    if (!m_open)
        return false;
    switch (event.key) {
    // Enter saves from whichever field is focused. Escape closes without saving.
    case Key::Enter:
        save();
        break;
    case Key::Tab:
    case Key::Backtab:
        focus(next_field(m_engine, m_focused));
        break;
    case Key::Escape:
        close();
        break;
    default:
        // Every other key goes to the focused input.
        return to_focused_input(context, event);
    }
    context.request_frame();
    return true;
}

bool ConnectionDialog::on_pointer_release(Context& context, PointerRelease const& event)
{
    return to_focused_input(context, event);
}

bool ConnectionDialog::on_wheel(Context& context, Wheel const& event)
{
    return to_focused_input(context, event);
}

bool ConnectionDialog::on_key_release(Context& context, KeyRelease const& event)
{
    return to_focused_input(context, event);
}

bool ConnectionDialog::on_text_commit(Context& context, TextCommit const& event)
{
    return to_focused_input(context, event);
}

bool ConnectionDialog::on_preedit(Context& context, Preedit const& event)
{
    return to_focused_input(context, event);
}

CursorShape ConnectionDialog::cursor_shape(Point position) const
{
    if (!m_open)
        return CursorShape::Default;
    // Fields show the text cursor, buttons and options show the pointer, and everything else shows
    // the default.
    if (field_at(position))
        return CursorShape::Text;
    auto const inside = [&](Rect const& option) { return option.contains(position); };
    bool const on_control = m_layout.save.contains(position) || m_layout.cancel.contains(position)
        || std::any_of(m_layout.engine_options.begin(), m_layout.engine_options.end(), inside)
        || std::any_of(m_layout.tls_options.begin(), m_layout.tls_options.end(), inside);
    return on_control ? CursorShape::Pointer : CursorShape::Default;
}

std::optional<Layer> ConnectionDialog::layer() const
{
    // While open, the dialog reports a modal layer covering the card.
    return m_open ? std::optional(Layer { LayerKind::Modal, m_layout.card }) : std::nullopt;
}

std::optional<Rect> ConnectionDialog::ime_cursor_rect() const
{
    if (!m_open || m_focused == NO_FIELD)
        return std::nullopt;
    return m_inputs[m_focused]->ime_cursor_rect();
}

bool ConnectionDialog::accepts_text_input() const
{
    return m_open && m_focused != NO_FIELD;
}

} // namespace db_client
