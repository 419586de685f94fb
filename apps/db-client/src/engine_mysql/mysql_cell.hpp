#pragma once

#include <cstddef>

#include <mysql.h>

#include "cell_value.hpp"

namespace db_client {

/// A text-protocol value as a cell, decided by the protocol type of its column: NULL (`bytes` is
/// null), Binary for bytes that are not UTF-8, Int for integer columns and Float for FLOAT and
/// DOUBLE when the whole text parses, Text for everything else.
CellValue text_protocol_cell(enum_field_types type, char const* bytes, std::size_t length);

} // namespace db_client
