#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine.hpp"

namespace db_client {

/// The dialog's fields by index, in the order of its inputs.
inline constexpr std::uint8_t FIELD_NAME = 0;
inline constexpr std::uint8_t FIELD_HOST = 1;
inline constexpr std::uint8_t FIELD_PORT = 2;
inline constexpr std::uint8_t FIELD_DATABASE = 3;
inline constexpr std::uint8_t FIELD_USER = 4;
inline constexpr std::uint8_t FIELD_PASSWORD = 5;
inline constexpr std::uint8_t FIELD_FILE_PATH = 6;
inline constexpr std::uint8_t FIELD_TLS_CA_FILE = 7;
inline constexpr std::size_t FIELD_COUNT = 8;
/// No field has the focus.
inline constexpr std::uint8_t NO_FIELD = 255;

/// One field of the connection dialog: its input's widget id, the key of its control id, the
/// names it is drawn and read out with, and the text it opens with.
struct ConnectionField {
    std::string_view widget_id;
    std::string_view control_key;
    std::string_view drawn_label;
    std::string_view access_label;
    std::string_view initial_text;
};

inline constexpr std::array<ConnectionField, FIELD_COUNT> CONNECTION_FIELDS { {
    { "db_connection_name", "name", "Name", "Connection name", "" },
    { "db_connection_host", "host", "Host", "Host", "localhost" },
    { "db_connection_port", "port", "Port", "Port", "5432" },
    { "db_connection_database", "database", "Database", "Database", "" },
    { "db_connection_user", "user", "User", "User", "" },
    { "db_connection_password", "password", "Password", "Password", "" },
    { "db_connection_file_path", "file-path", "SQLite file path", "SQLite file path", "" },
    { "db_connection_tls_ca_file", "tls-ca-file", "CA file", "TLS CA file", "" },
} };

/// The fields an engine shows, in their visible order, which is also the Tab order.
std::span<std::uint8_t const> visible_fields(Engine engine);
bool is_visible(Engine engine, std::uint8_t field);
/// The field Tab moves to: the next visible one, wrapping round; the first from no field.
std::uint8_t next_field(Engine engine, std::uint8_t focused);

/// The field whose control key this is.
std::optional<std::uint8_t> field_by_key(std::string_view key);

/// The label over the TLS modes: what happens when none is chosen, and the advice for a server
/// elsewhere.
inline constexpr std::string_view TLS_AUTOMATIC_LABEL = "TLS · automatic (verify full recommended when remote)";
inline constexpr std::string_view TLS_LABEL = "TLS";

/// The port text as an unsigned 16-bit decimal number, an optional "+" first; the engine's
/// default port for an empty, malformed, negative or too large text.
std::uint16_t parse_port(std::string_view text, Engine engine);

} // namespace db_client
