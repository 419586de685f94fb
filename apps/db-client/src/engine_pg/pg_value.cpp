/*
 * Turns one binary-format result value into a CellValue by switching on the column's type oid:
 * arrays go to the array writer, the decoded scalar types to a per-type reader, and any other type
 * to a "<name: binary value>" placeholder. Readers that produce text pass through text_cell, which
 * cuts long text. Each reader returns nothing for a malformed value, which reaches the caller as a
 * decoding failure. Fixed-width values must have exactly their width.
 */
#include "pg_value.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "pg_array.hpp"
#include "pg_datetime.hpp"
#include "pg_json.hpp"
#include "pg_numeric.hpp"
#include "pg_uuid.hpp"
#include "pg_wire.hpp"

namespace db_client {

namespace {

std::optional<CellValue> text_cell(std::optional<std::string> text)
{
    // A decoder that could not read the value gives nothing, and that is passed on as the failure.
    if (!text)
        return std::nullopt;
    cut_long_text(*text);
    return CellValue(std::move(*text));
}

std::optional<CellValue> integer_cell(std::string_view bytes, std::size_t width)
{
    auto const value = read_exact_integer(bytes, width);
    if (!value)
        return std::nullopt;
    return CellValue(*value);
}

/// The double that the float's shortest text reads as: a real 0.1 shows as 0.1, not as the
/// 0.10000000149011612 that widening its bits gives.
double widened(float value)
{
    // Infinities and NaN have no digits to round-trip, so they are widened as they are.
    if (!std::isfinite(value))
        return static_cast<double>(value);
    char buffer[64];
    // to_chars with no precision writes the shortest text that reads back as the same float, for
    // example "0.1" for 0.1f; reading that text as a double gives the double nearest 0.1.
    auto const [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    double wide = 0;
    std::from_chars(buffer, end, wide);
    return wide;
}

std::optional<CellValue> float_cell(std::string_view bytes, bool is_float4)
{
    // The bits come back as a signed integer; casting to the unsigned type of the same width keeps
    // them unchanged before they are copied into the float.
    auto const raw = read_exact_integer(bytes, is_float4 ? 4 : 8);
    if (!raw)
        return std::nullopt;
    if (is_float4) {
        auto const bits = static_cast<std::uint32_t>(*raw);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return CellValue(widened(value));
    }
    auto const bits = static_cast<std::uint64_t>(*raw);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return CellValue(value);
}

/// A json or jsonb value compacted; one the JSON reader refuses, which the server took as JSON,
/// as written rather than failing the whole statement.
std::optional<CellValue> json_cell(std::string_view bytes, bool is_jsonb)
{
    if (auto compact = pg_json_text(bytes, is_jsonb))
        return text_cell(std::move(compact));
    if (is_jsonb) {
        // jsonb's binary form starts with a version byte; only version 1 is stripped and shown as
        // written, and anything else fails the value.
        if (bytes.empty() || bytes.front() != 1)
            return std::nullopt;
        bytes.remove_prefix(1);
    }
    return make_text_cell(bytes);
}

/// The scalar types decoded into cells; false for a type shown by the placeholder.
bool is_decoded_scalar(PgOid oid)
{
    switch (oid) {
    case pg_oid::BOOL:
    case pg_oid::INT2:
    case pg_oid::INT4:
    case pg_oid::INT8:
    case pg_oid::FLOAT4:
    case pg_oid::FLOAT8:
    case pg_oid::NUMERIC:
    case pg_oid::TEXT:
    case pg_oid::VARCHAR:
    case pg_oid::BPCHAR:
    case pg_oid::NAME:
    case pg_oid::JSON:
    case pg_oid::JSONB:
    case pg_oid::DATE:
    case pg_oid::TIME:
    case pg_oid::TIMESTAMP:
    case pg_oid::TIMESTAMPTZ:
    case pg_oid::UUID:
    case pg_oid::BYTEA:
        return true;
    default:
        return false;
    }
}

std::optional<CellValue> scalar_cell(PgOid oid, std::string_view bytes)
{
    switch (oid) {
    case pg_oid::BOOL:
        // A bool is exactly one byte, and any nonzero byte reads as true.
        if (bytes.size() != 1)
            return std::nullopt;
        return CellValue(std::string(bytes[0] != 0 ? "true" : "false"));
    case pg_oid::INT2:
        return integer_cell(bytes, 2);
    case pg_oid::INT4:
        return integer_cell(bytes, 4);
    case pg_oid::INT8:
        return integer_cell(bytes, 8);
    case pg_oid::FLOAT4:
        return float_cell(bytes, true);
    case pg_oid::FLOAT8:
        return float_cell(bytes, false);
    case pg_oid::NUMERIC:
        return text_cell(pg_numeric_text(bytes));
    case pg_oid::TEXT:
    case pg_oid::VARCHAR:
    case pg_oid::BPCHAR:
    case pg_oid::NAME:
        return make_text_cell(bytes);
    case pg_oid::JSON:
        return json_cell(bytes, false);
    case pg_oid::JSONB:
        return json_cell(bytes, true);
    case pg_oid::DATE:
        return text_cell(pg_date_text(bytes));
    case pg_oid::TIME:
        return text_cell(pg_time_text(bytes));
    case pg_oid::TIMESTAMP:
        return text_cell(pg_timestamp_text(bytes));
    case pg_oid::TIMESTAMPTZ:
        return text_cell(pg_timestamptz_text(bytes));
    case pg_oid::UUID:
        return text_cell(pg_uuid_text(bytes));
    case pg_oid::BYTEA:
        return make_binary_cell(bytes);
    default:
        return std::nullopt;
    }
}

} // namespace

bool pg_decodes_binary(PgType const& type)
{
    // Arrays are judged by their element type, so an array of bytea is not decoded even though
    // bytea itself is.
    return type.is_array ? is_supported_array_element(type.element_oid) : is_decoded_scalar(type.oid);
}

std::optional<CellValue> pg_cell_value(PgType const& type, std::optional<std::string_view> bytes)
{
    if (type.is_array) {
        if (!bytes)
            return CellValue(NullCell {});
        return text_cell(pg_array_text(type, *bytes));
    }
    if (!is_decoded_scalar(type.oid))
        // Not read at all, so a NULL of such a type shows the placeholder too.
        return CellValue("<" + type.name + ": binary value>");
    if (!bytes)
        return CellValue(NullCell {});
    return scalar_cell(type.oid, *bytes);
}

} // namespace db_client
