#pragma once

#include <optional>
#include <string_view>

#include "cell_value.hpp"
#include "pg_type.hpp"

namespace db_client {

/// True when the binary decoders read values of this type (and so the placeholder is never
/// needed for it).
bool pg_decodes_binary(PgType const& type);

/// One binary result value of a column of type `type` as a CellValue, with Text
/// cells already cut to TEXT_VALUE_LIMIT. `bytes` is nothing for NULL. Nothing is returned
/// when the value cannot be decoded: the caller turns that into "error deserializing column".
std::optional<CellValue> pg_cell_value(PgType const& type, std::optional<std::string_view> bytes);

} // namespace db_client
