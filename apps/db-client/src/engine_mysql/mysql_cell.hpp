#pragma once

#include <cstddef>

#include <mysql.h>

#include "cell_value.hpp"

namespace db_client {

/// A text-protocol value as a cell, decided by its column: NULL (`bytes` is null); BIT as its
/// bits in the column's width ("b'101'"); Binary for geometry, for strings of the binary
/// character set (BINARY, VARBINARY, BLOB) whatever their bytes, and for bytes that are not
/// UTF-8; Int for integer columns and Float for FLOAT and DOUBLE when the whole text parses;
/// Text for everything else.
CellValue text_protocol_cell(MYSQL_FIELD const& field, char const* bytes, std::size_t length);

} // namespace db_client
