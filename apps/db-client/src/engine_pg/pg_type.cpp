/*
 * Maps the fixed oids of the decoded built-in types, and of their array types, to PgType records
 * by a linear scan of one table, and builds display names. builtin_pg_types and
 * is_supported_array_element both go through builtin_pg_type, so the table alone fixes which oids
 * are known.
 */
#include "pg_type.hpp"

#include <array>

namespace db_client {

namespace {

struct BuiltinType {
    PgOid oid;
    std::string_view name;
    PgOid array_oid;
};

// Each entry pairs a scalar type with the oid of its array type; an array's PgType is derived from
// its entry rather than listed on its own.
constexpr std::array<BuiltinType, 19> BUILTIN_TYPES { {
    { pg_oid::BOOL, "bool", 1000 },
    { pg_oid::BYTEA, "bytea", 1001 },
    { pg_oid::NAME, "name", 1003 },
    { pg_oid::INT8, "int8", 1016 },
    { pg_oid::INT2, "int2", 1005 },
    { pg_oid::INT4, "int4", 1007 },
    { pg_oid::TEXT, "text", 1009 },
    { pg_oid::JSON, "json", 199 },
    { pg_oid::FLOAT4, "float4", 1021 },
    { pg_oid::FLOAT8, "float8", 1022 },
    { pg_oid::BPCHAR, "bpchar", 1014 },
    { pg_oid::VARCHAR, "varchar", 1015 },
    { pg_oid::DATE, "date", 1182 },
    { pg_oid::TIME, "time", 1183 },
    { pg_oid::TIMESTAMP, "timestamp", 1115 },
    { pg_oid::TIMESTAMPTZ, "timestamptz", 1185 },
    { pg_oid::NUMERIC, "numeric", 1231 },
    { pg_oid::UUID, "uuid", 2951 },
    { pg_oid::JSONB, "jsonb", 3807 },
} };

} // namespace

PgType builtin_pg_type(PgOid oid)
{
    for (auto const& builtin : BUILTIN_TYPES) {
        if (builtin.oid == oid)
            return PgType { oid, std::string(builtin.name), false, 0, {} };
        // An array oid gives "_" plus the element's name, is_array set, and the element's oid and
        // name filled in, so the int4 entry's array oid yields "_int4" with element int4.
        if (builtin.array_oid == oid) {
            // Appended rather than "_" + name: GCC 12 warns (-Wrestrict) on that form at -O3.
            std::string array_name(1, '_');
            array_name.append(builtin.name);
            return PgType { oid, std::move(array_name), true, builtin.oid, std::string(builtin.name) };
        }
    }
    // An unknown oid keeps its oid but gets an empty name, which is_supported_array_element reads
    // as not known.
    return PgType { oid, {}, false, 0, {} };
}

std::vector<PgType> builtin_pg_types()
{
    std::vector<PgType> types;
    for (auto const& builtin : BUILTIN_TYPES) {
        types.push_back(builtin_pg_type(builtin.oid));
        // The 19 entries give 38 types, each scalar followed by its array.
        types.push_back(builtin_pg_type(builtin.array_oid));
    }
    return types;
}

bool is_supported_array_element(PgOid oid)
{
    // Rejects bytea, oids the table does not know, and array oids themselves.
    return oid != pg_oid::BYTEA && !builtin_pg_type(oid).name.empty() && !builtin_pg_type(oid).is_array;
}

std::string pg_type_display_name(std::string_view name)
{
    // Only one leading underscore is dropped, so "_text" becomes "text[]".
    if (name.starts_with('_'))
        return std::string(name.substr(1)) + "[]";
    return std::string(name);
}

} // namespace db_client
