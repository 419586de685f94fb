#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db_client {

/// The hyphenated lower-case form of a 16-byte uuid value, or nothing for another length.
std::optional<std::string> pg_uuid_text(std::string_view bytes);

} // namespace db_client
