/*
 * Turns a PostgreSQL array in binary wire format into display text such as "[1, NULL, 3]".
 * pg_array_text checks the header against the column's type and answers multi-dimensional or
 * oversized arrays with a bracketed notice. It decodes each element through pg_array_element_text,
 * which handles the supported scalar types and returns nothing for malformed bytes. BudgetedText
 * gathers the pieces, stops at a size budget on a UTF-8 boundary and marks the cut. Any malformed
 * input makes the whole result absent.
 */
#include "pg_array.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "cell_value.hpp"
#include "pg_datetime.hpp"
#include "pg_json.hpp"
#include "pg_numeric.hpp"
#include "pg_uuid.hpp"
#include "pg_wire.hpp"

namespace db_client {

namespace {

template<class Number>
std::string decimal_text(Number value)
{
    char buffer[32];
    // A 32-byte buffer holds the decimal text of any 64-bit integer, so the conversion error is
    // ignored.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

/// The shortest plain decimal (no exponent) that reads back as the same value.
template<class Float>
std::string shortest_float_text(Float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[400];
    // Fixed format without a precision gives the shortest digits that read back as the same value.
    // The large buffer leaves room for the widest double written without an exponent.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    (void)error;
    return std::string(buffer, end);
}

template<class Float, class Bits>
std::optional<std::string> float_element(std::string_view bytes)
{
    auto const raw = read_exact_integer(bytes, sizeof(Bits));
    if (!raw)
        return std::nullopt;
    // The element is read as an integer exactly as wide as the float, and its bits are copied into
    // the float unchanged.
    auto const bits = static_cast<Bits>(*raw);
    Float value;
    std::memcpy(&value, &bits, sizeof value);
    return shortest_float_text(value);
}

std::optional<std::string> integer_element(std::string_view bytes, std::size_t width)
{
    auto const value = read_exact_integer(bytes, width);
    if (!value)
        return std::nullopt;
    return decimal_text(*value);
}

/// Length of the longest prefix of `text` (valid UTF-8) that ends on a character boundary and
/// is at most `room` bytes long.
std::size_t fitting_prefix(std::string_view text, std::size_t room)
{
    if (text.size() <= room)
        return text.size();
    std::size_t end = room;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a character's
    // lead byte. For "é" (C3 A9) with room 1, end goes from 1 to 0.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

/// Appends element texts within the budget; once a character does not fit, appends nothing more.
class BudgetedText {
public:
    BudgetedText() { m_text.push_back('['); }

    bool is_full() const { return m_truncated; }

    void append(std::string_view piece)
    {
        if (m_truncated)
            return;
        std::size_t const room = PG_ARRAY_TEXT_BUDGET - m_text.size();
        std::size_t const kept = fitting_prefix(piece, room);
        m_text.append(piece.substr(0, kept));
        // Once a piece is shortened, later pieces are dropped even if they would fit, so the text
        // never skips over a character.
        m_truncated = kept < piece.size();
    }

    std::string finish() &&
    {
        m_text.push_back(']');
        if (m_truncated)
            m_text.append(TEXT_CUT_MARK);
        return std::move(m_text);
    }

private:
    std::string m_text;
    bool m_truncated = false;
};

} // namespace

std::optional<std::string> pg_array_element_text(PgOid element_oid, std::string_view bytes)
{
    switch (element_oid) {
    case pg_oid::BOOL:
        // A bool element must be one byte holding 0 or 1.
        if (bytes.size() != 1 || static_cast<unsigned char>(bytes[0]) > 1)
            return std::nullopt;
        return std::string(bytes[0] ? "true" : "false");
    case pg_oid::INT2:
        return integer_element(bytes, 2);
    case pg_oid::INT4:
        return integer_element(bytes, 4);
    case pg_oid::INT8:
        return integer_element(bytes, 8);
    case pg_oid::FLOAT4:
        return float_element<float, std::uint32_t>(bytes);
    case pg_oid::FLOAT8:
        return float_element<double, std::uint64_t>(bytes);
    case pg_oid::NUMERIC:
        return pg_numeric_text(bytes);
    case pg_oid::TEXT:
    case pg_oid::VARCHAR:
    case pg_oid::BPCHAR:
    case pg_oid::NAME:
        if (!is_valid_utf8(bytes))
            return std::nullopt;
        return std::string(bytes);
    case pg_oid::JSON:
        return pg_json_text(bytes, false);
    case pg_oid::JSONB:
        return pg_json_text(bytes, true);
    case pg_oid::DATE:
        return pg_date_text(bytes);
    case pg_oid::TIME:
        return pg_time_text(bytes);
    case pg_oid::TIMESTAMP:
        return pg_timestamp_text(bytes);
    case pg_oid::TIMESTAMPTZ:
        return pg_timestamptz_text(bytes);
    case pg_oid::UUID:
        return pg_uuid_text(bytes);
    default:
        return std::nullopt;
    }
}

std::optional<std::string> pg_array_text(PgType const& type, std::string_view bytes)
{
    PgWireReader reader(bytes);
    auto const dimensions = reader.read_i32();
    if (!dimensions || *dimensions < 0)
        return std::nullopt;
    // The header is 12 bytes (dimension count, flags, element type) plus 8 per dimension (length
    // and lower bound). So a one-dimensional array needs at least 20 bytes before the reads below
    // are dereferenced.
    if (bytes.size() < 12 + 8 * static_cast<std::size_t>(*dimensions))
        return std::nullopt;
    if (!type.is_array)
        return std::nullopt;
    (void)reader.read_i32(); // flags: whether NULLs occur, not needed
    auto const element_oid = *reader.read_i32();
    // The element type on the wire must match the column's declared element type.
    if (element_oid < 0 || static_cast<PgOid>(element_oid) != type.element_oid)
        return std::nullopt;
    std::string const display_name = pg_type_display_name(type.name);
    if (*dimensions == 0) {
        // An empty array has no dimension entries, so its bytes must be exactly the 12-byte
        // header.
        if (bytes.size() != 12)
            return std::nullopt;
        return std::string("[]");
    }
    if (*dimensions > 1)
        return "<" + display_name + ": " + std::to_string(*dimensions) + "-dimensional array unsupported>";
    auto const length = *reader.read_i32();
    (void)reader.read_i32(); // lower bound
    if (length < 0)
        return std::nullopt;
    if (static_cast<std::size_t>(length) > PG_ARRAY_ELEMENT_LIMIT)
        return "<" + display_name + ": " + std::to_string(length) + " elements exceeds display limit of "
            + std::to_string(PG_ARRAY_ELEMENT_LIMIT) + ">";
    if (!is_supported_array_element(type.element_oid))
        return "<" + display_name + ": unsupported array element type " + type.element_name + ">";
    BudgetedText text;
    for (std::int32_t index = 0; index < length; ++index) {
        auto const element_length = reader.read_i32();
        // A length of -1 marks a NULL element; anything lower is malformed.
        if (!element_length || *element_length < -1)
            return std::nullopt;
        std::string element = "NULL";
        if (*element_length >= 0) {
            auto const element_bytes = reader.read_bytes(static_cast<std::size_t>(*element_length));
            if (!element_bytes)
                return std::nullopt;
            auto decoded = pg_array_element_text(type.element_oid, *element_bytes);
            if (!decoded)
                return std::nullopt;
            element = std::move(*decoded);
        }
        // A separator goes before every element but the first, and it counts against the budget
        // like the elements.
        if (index > 0)
            text.append(", ");
        text.append(element);
    }
    // Bytes left over after the last element make the array malformed.
    if (reader.remaining() != 0)
        return std::nullopt;
    return std::move(text).finish();
}

} // namespace db_client
