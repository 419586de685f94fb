#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace db_client {

/// The id of a catalog object: the prefix, then for each part a "/" and the part's bytes as
/// lower-case hexadecimal, so that a "/" inside a name never reads as a separator:
/// resource_id("schema", {"u", "a/b"}) is "schema/75/612f62".
std::string resource_id(std::string_view prefix, std::initializer_list<std::string_view> parts);

} // namespace db_client
