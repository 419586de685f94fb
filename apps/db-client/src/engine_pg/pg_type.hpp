#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace db_client {

using PgOid = std::uint32_t;

/// Object ids of the built-in types the decoders know (fixed since PostgreSQL 7).
namespace pg_oid {
inline constexpr PgOid BOOL = 16;
inline constexpr PgOid BYTEA = 17;
inline constexpr PgOid NAME = 19;
inline constexpr PgOid INT8 = 20;
inline constexpr PgOid INT2 = 21;
inline constexpr PgOid INT4 = 23;
inline constexpr PgOid TEXT = 25;
inline constexpr PgOid JSON = 114;
inline constexpr PgOid FLOAT4 = 700;
inline constexpr PgOid FLOAT8 = 701;
inline constexpr PgOid BPCHAR = 1042;
inline constexpr PgOid VARCHAR = 1043;
inline constexpr PgOid DATE = 1082;
inline constexpr PgOid TIME = 1083;
inline constexpr PgOid TIMESTAMP = 1114;
inline constexpr PgOid TIMESTAMPTZ = 1184;
inline constexpr PgOid NUMERIC = 1700;
inline constexpr PgOid UUID = 2950;
inline constexpr PgOid JSONB = 3802;
} // namespace pg_oid

/// A result column's type as the decoders need it: its name (pg_type.typname) and, for an
/// array type, the element type. A type is an array type when its element type names it as
/// its array (so int2vector, oidvector, name and point, which have an element type in
/// pg_type but are not arrays of it, are not).
struct PgType {
    PgOid oid = 0;
    std::string name;
    bool is_array = false;
    PgOid element_oid = 0;
    std::string element_name;

    bool operator==(PgType const&) const = default;
};

/// The built-in type with this oid when the decoders know it (the decoded scalar types
/// and their array types); an empty name otherwise.
PgType builtin_pg_type(PgOid oid);

/// Every type builtin_pg_type knows, the scalar types and their arrays.
std::vector<PgType> builtin_pg_types();

/// True for the element types whose arrays are written out element by element.
bool is_supported_array_element(PgOid oid);

/// The display name of a type: "_int4" is shown as "int4[]", other names as they are.
std::string pg_type_display_name(std::string_view name);

} // namespace db_client
