#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db_client {

/// The compact text of a JSON document (no white space between tokens, object keys in their
/// stored order, numbers exactly as written), or nothing when it is not valid JSON. A document
/// with a number beyond the range of a double is kept with its strings as written.
std::optional<std::string> compact_json(std::string_view json);

/// A json value (plain text) or a jsonb value (version byte 1, then text) as compact JSON.
std::optional<std::string> pg_json_text(std::string_view bytes, bool is_jsonb);

} // namespace db_client
