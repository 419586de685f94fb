/*
 * Says which dialog fields each engine shows and in what Tab order, and turns typed text into
 * field indices and ports. visible_fields picks one of two fixed index arrays, and is_visible and
 * next_field both search that same array, so editing an array changes visibility and focus order
 * together.
 */
#include "connection_fields.hpp"

#include <algorithm>
#include <charconv>

namespace db_client {

namespace {

constexpr std::array<std::uint8_t, 2> SQLITE_FIELDS { FIELD_NAME, FIELD_FILE_PATH };
constexpr std::array<std::uint8_t, 7> SERVER_FIELDS { FIELD_NAME, FIELD_HOST, FIELD_PORT, FIELD_DATABASE, FIELD_USER,
    FIELD_PASSWORD, FIELD_TLS_CA_FILE };

} // namespace

std::span<std::uint8_t const> visible_fields(Engine engine)
{
    if (engine == Engine::Sqlite)
        return SQLITE_FIELDS;
    return SERVER_FIELDS;
}

bool is_visible(Engine engine, std::uint8_t field)
{
    auto const fields = visible_fields(engine);
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

std::uint8_t next_field(Engine engine, std::uint8_t focused)
{
    auto const fields = visible_fields(engine);
    auto const at = std::find(fields.begin(), fields.end(), focused);
    // A focus not in the engine's list, such as NO_FIELD or a field only the other engine shows,
    // restarts at the first entry; on SQLite, FILE_PATH wraps to NAME.
    if (at == fields.end() || at + 1 == fields.end())
        return fields.front();
    return *(at + 1);
}

std::optional<std::uint8_t> field_by_key(std::string_view key)
{
    for (std::uint8_t index = 0; index < FIELD_COUNT; ++index) {
        if (CONNECTION_FIELDS[index].control_key == key)
            return index;
    }
    return std::nullopt;
}

std::uint16_t parse_port(std::string_view text, Engine engine)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::uint16_t port = 0;
    // Example: "+5432" parses to 5432, while "5432x" stops before the x, so end falls short and
    // the default is returned.
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars takes no sign and reports a value past 65535 as out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return engine_default_port(engine);
    return port;
}

} // namespace db_client
