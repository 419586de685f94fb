/*
 * Turns values received in text format into cells by rewriting each one into the byte layout
 * PostgreSQL uses for binary format, then handing that to the shared binary decoder pg_cell_value,
 * so text and binary results give the same cells. Parsers for dates, times, offsets, numeric,
 * uuid, bytea and array literals consume a string_view from the front and return nothing on text
 * they do not fully recognise. pg_text_cell_value is the entry point and falls back to a plain
 * text cell whenever conversion or decoding fails, so a text value never fails a row. Arrays
 * recurse through pg_binary_from_text for each element.
 */
#include "pg_text_value.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "pg_array.hpp"
#include "pg_value.hpp"

namespace db_client {

namespace {

constexpr std::int64_t MICROS_PER_SECOND = 1000000;
constexpr std::int64_t MICROS_PER_DAY = 86400 * MICROS_PER_SECOND;
/// Days from 1970-01-01 to PostgreSQL's epoch 2000-01-01.
constexpr std::int64_t POSTGRES_EPOCH_DAYS = 10957;

// Writes the low `width` bytes of value, most significant first; 0x1194 at width 2 gives the bytes
// 0x11 and 0x94, and any bytes above width are dropped.
void append_big_endian(std::string& out, std::uint64_t value, std::size_t width)
{
    for (std::size_t index = width; index-- > 0;)
        out.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
}

std::string big_endian(std::uint64_t value, std::size_t width)
{
    std::string out;
    append_big_endian(out, value, width);
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// Reads an unsigned decimal of at least one digit from the front of `text`.
std::optional<std::int64_t> take_number(std::string_view& text, std::size_t max_digits = 18)
{
    // At most max_digits digits are read, so the default of 18 keeps the value within int64; extra
    // digits stay in the text for the next check to reject, e.g. a month "123" takes "12" and then
    // take('-') fails on '3'.
    std::size_t length = 0;
    while (length < text.size() && length < max_digits && is_digit(text[length]))
        ++length;
    if (length == 0)
        return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + length, value);
    text.remove_prefix(length);
    return value;
}

bool take(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

/// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // January and February are moved to the end of the previous year so that leap days come last;
    // 2000-01-01 gives era 4, year of era 399, day of year 306 and day of era 146037, and 4*146097
    // + 146037 - 719468 = 10957.
    year -= month <= 2 ? 1 : 0;
    std::int64_t const era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t const year_of_era = year - era * 400;
    std::int64_t const day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    std::int64_t const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

/// "YYYY-MM-DD" (the year may be longer) as days since 2000-01-01, before any " BC".
std::optional<std::int64_t> take_date(std::string_view& text, bool& before_christ_at_end)
{
    // The year takes up to 9 digits and carries no sign here; BC is read from a trailing " BC"
    // instead.
    auto const year = take_number(text, 9);
    if (!year || !take(text, '-'))
        return std::nullopt;
    auto const month = take_number(text, 2);
    if (!month || !take(text, '-'))
        return std::nullopt;
    auto const day = take_number(text, 2);
    // Month must be 1 to 12 and day 1 to 31; a missing day also stops here.
    if (!day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    // ends_with looks at the whole rest of the text, which for a timestamp still holds the time
    // and offset, so the flag is known before those are parsed; "0001-01-01 BC" gives astronomical
    // year 0.
    before_christ_at_end = text.ends_with(" BC");
    // 1 BC is the year 0 of the proleptic calendar.
    std::int64_t const astronomical = before_christ_at_end ? 1 - *year : *year;
    // Subtracting POSTGRES_EPOCH_DAYS makes 2000-01-01 day 0, as in the binary date form.
    return days_from_civil(astronomical, *month, *day) - POSTGRES_EPOCH_DAYS;
}

/// "HH:MM:SS[.ffffff]" as microseconds since midnight.
std::optional<std::int64_t> take_time(std::string_view& text)
{
    auto const hours = take_number(text, 2);
    if (!hours || !take(text, ':'))
        return std::nullopt;
    auto const minutes = take_number(text, 2);
    if (!minutes || !take(text, ':'))
        return std::nullopt;
    auto const seconds = take_number(text, 2);
    if (!seconds)
        return std::nullopt;
    // "12:34:56.5" gives 45296 seconds here, and the fraction then adds 500000 microseconds, for
    // 45296500000.
    std::int64_t micros = ((*hours * 60 + *minutes) * 60 + *seconds) * MICROS_PER_SECOND;
    if (take(text, '.')) {
        std::int64_t scale = MICROS_PER_SECOND;
        std::size_t digits = 0;
        while (!text.empty() && is_digit(text.front())) {
            // Only the first six fraction digits count; later ones are consumed but dropped, which
            // truncates rather than rounds.
            if (digits++ < 6) {
                scale /= 10;
                micros += (text.front() - '0') * scale;
            }
            text.remove_prefix(1);
        }
        // A point with no digits after it is rejected.
        if (digits == 0)
            return std::nullopt;
    }
    return micros;
}

/// "+HH[:MM[:SS]]" or "-…" as seconds east of UTC.
std::optional<std::int64_t> take_offset(std::string_view& text)
{
    // The sign is noted before take consumes it; "-05:30" gives -(5*3600 + 30*60) = -19800.
    bool const negative = !text.empty() && text.front() == '-';
    if (!take(text, '+') && !take(text, '-'))
        return std::nullopt;
    auto const hours = take_number(text, 2);
    if (!hours)
        return std::nullopt;
    std::int64_t seconds = *hours * 3600;
    if (take(text, ':')) {
        auto const minutes = take_number(text, 2);
        if (!minutes)
            return std::nullopt;
        seconds += *minutes * 60;
        if (take(text, ':')) {
            auto const rest = take_number(text, 2);
            if (!rest)
                return std::nullopt;
            seconds += *rest;
        }
    }
    return negative ? -seconds : seconds;
}

std::optional<std::string> date_binary(std::string_view text)
{
    // Infinite dates are written as the int32 extremes.
    if (text == "infinity")
        return big_endian(std::uint32_t(std::numeric_limits<std::int32_t>::max()), 4);
    if (text == "-infinity")
        return big_endian(std::uint32_t(std::numeric_limits<std::int32_t>::min()), 4);
    bool before_christ = false;
    auto const days = take_date(text, before_christ);
    // Only " BC" or nothing may follow the date.
    if (!days || text != (before_christ ? " BC" : ""))
        return std::nullopt;
    // Days are written as a 32-bit two's-complement value.
    return big_endian(std::uint32_t(std::int32_t(*days)), 4);
}

std::optional<std::string> time_binary(std::string_view text)
{
    auto const micros = take_time(text);
    if (!micros || !text.empty())
        return std::nullopt;
    // Microseconds since midnight go out as 8 bytes; any trailing text, such as an offset, makes
    // the value fail.
    return big_endian(std::uint64_t(*micros), 8);
}

std::optional<std::string> timestamp_binary(std::string_view text, bool with_offset)
{
    if (text == "infinity")
        return big_endian(std::uint64_t(std::numeric_limits<std::int64_t>::max()), 8);
    if (text == "-infinity")
        return big_endian(std::uint64_t(std::numeric_limits<std::int64_t>::min()), 8);
    bool before_christ = false;
    auto const days = take_date(text, before_christ);
    if (!days || !take(text, ' '))
        return std::nullopt;
    auto const time = take_time(text);
    if (!time)
        return std::nullopt;
    // "2000-01-02 00:00:01" gives 86400000000 + 1000000 = 86401000000.
    std::int64_t micros = *days * MICROS_PER_DAY + *time;
    if (with_offset) {
        auto const offset = take_offset(text);
        if (!offset)
            return std::nullopt;
        // Subtracting the offset turns local time into UTC; "+02" moves the instant back by 7200
        // seconds.
        micros -= *offset * MICROS_PER_SECOND;
    }
    // For a BC timestamp the " BC" comes after the time and offset and must be all that remains.
    if (text != (before_christ ? " BC" : ""))
        return std::nullopt;
    return big_endian(std::uint64_t(micros), 8);
}

template<class Integer>
std::optional<std::string> integer_binary(std::string_view text)
{
    Integer value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial parse or an out-of-range value fails; from_chars accepts no leading '+' or spaces.
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    // Casting through the unsigned type of the same width keeps the two's-complement bytes; int16
    // "-1" becomes 0xFFFF, written as the bytes FF FF.
    return big_endian(static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<Integer>>(value)), sizeof(Integer));
}

template<class Float, class Bits>
std::optional<std::string> float_binary(std::string_view text)
{
    Float value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    Bits bits;
    // memcpy copies the float's bit pattern into an integer of the same size so that its bytes can
    // be written most significant first.
    std::memcpy(&bits, &value, sizeof bits);
    return big_endian(bits, sizeof bits);
}

/// numeric's binary form: digit count, weight, sign and scale, then base-10000 digits.
std::optional<std::string> numeric_binary(std::string_view text)
{
    // Special values carry no digits: count, weight and scale are 0 and the marker sits in the
    // sign word (0xC000 for NaN, 0xD000 for Infinity, 0xF000 for -Infinity).
    if (text == "NaN")
        return big_endian(0, 4) + big_endian(0xC000, 2) + big_endian(0, 2);
    if (text == "Infinity" || text == "-Infinity")
        return big_endian(0, 4) + big_endian(text.front() == '-' ? 0xF000 : 0xD000, 2) + big_endian(0, 2);
    bool const negative = take(text, '-');
    std::size_t const point = text.find('.');
    std::string_view const whole = text.substr(0, point);
    std::string_view const fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // An empty whole part (".5"), a leading '+', an exponent or a scale above 0x3FFF is rejected.
    if (whole.empty() || fraction.size() > 0x3FFF || !std::ranges::all_of(whole, is_digit)
        || !std::ranges::all_of(fraction, is_digit))
        return std::nullopt;
    // Groups of four digits aligned on the point.
    std::string digits(std::string((4 - whole.size() % 4) % 4, '0'));
    // "123.45" pads to "0123" and "4500", giving the groups 123 and 4500.
    digits.append(whole).append(fraction).append((4 - fraction.size() % 4) % 4, '0');
    std::vector<std::uint16_t> groups;
    for (std::size_t index = 0; index < digits.size(); index += 4)
        groups.push_back(std::uint16_t(std::stoi(digits.substr(index, 4))));
    // weight is the position of the first group counted from the point, 0 for the group just left
    // of it; each leading zero group removed lowers it by one, so "0.0001" ends as the single
    // group 1 at weight -1.
    std::int64_t weight = std::int64_t((whole.size() + 3) / 4) - 1;
    std::size_t first = 0;
    while (first < groups.size() && groups[first] == 0)
        ++first, --weight;
    std::size_t last = groups.size();
    while (last > first && groups[last - 1] == 0)
        --last;
    // All-zero input such as "0.00" leaves no groups; weight is reset to 0 while the scale still
    // records 2 fraction digits.
    if (first == last)
        weight = 0;
    if (last - first > 0x7FFF || weight < -0x8000 || weight > 0x7FFF)
        return std::nullopt;
    // Zero is never written as negative since it has no digits; the scale is the number of
    // fraction digits as typed, trailing zeros included.
    std::string out = big_endian(last - first, 2) + big_endian(std::uint16_t(std::int16_t(weight)), 2)
        + big_endian(negative && first != last ? 0x4000 : 0, 2) + big_endian(fraction.size(), 2);
    for (std::size_t index = first; index < last; ++index)
        append_big_endian(out, groups[index], 2);
    return out;
}

std::optional<std::string> uuid_binary(std::string_view text)
{
    std::string out;
    int high = -1;
    // Hyphens are skipped wherever they appear; exactly 32 hex digits of either case must remain,
    // paired high nibble first.
    for (char c : text) {
        if (c == '-')
            continue;
        int const nibble = is_digit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (nibble < 0)
            return std::nullopt;
        if (high < 0) {
            high = nibble;
        } else {
            out.push_back(static_cast<char>(high << 4 | nibble));
            high = -1;
        }
    }
    // high >= 0 means an odd digit was left over.
    if (out.size() != 16 || high >= 0)
        return std::nullopt;
    return out;
}

int hex_digit_value(char c)
{
    return is_digit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

int octal_digit_value(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

/// The bytes of a bytea text: "\x" and hex digits, or the escape format's octal escapes and
/// doubled backslashes. Nothing when the text is neither.
std::optional<std::string> bytea_bytes(std::string_view text)
{
    std::string bytes;
    // In hex form the digits after "\x" must come in pairs, so the total length must be even;
    // "\x4142" gives the bytes 0x41 and 0x42.
    if (text.starts_with("\\x")) {
        if (text.size() % 2 != 0)
            return std::nullopt;
        for (std::size_t index = 2; index < text.size(); index += 2) {
            int const high = hex_digit_value(text[index]);
            int const low = hex_digit_value(text[index + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<char>(high << 4 | low));
        }
        return bytes;
    }
    // Escape form: plain characters are copied, a doubled backslash stands for one backslash, and
    // any other backslash must be followed by three octal digits that give one byte.
    for (std::size_t index = 0; index < text.size();) {
        if (text[index] != '\\') {
            bytes.push_back(text[index++]);
        } else if (index + 1 < text.size() && text[index + 1] == '\\') {
            bytes.push_back('\\');
            index += 2;
        } else {
            // A backslash needs three characters after it; fewer fail the whole value.
            if (index + 4 > text.size())
                return std::nullopt;
            int const digits[] = { octal_digit_value(text[index + 1]), octal_digit_value(text[index + 2]),
                octal_digit_value(text[index + 3]) };
            if (digits[0] < 0 || digits[1] < 0 || digits[2] < 0)
                return std::nullopt;
            bytes.push_back(static_cast<char>(digits[0] << 6 | digits[1] << 3 | digits[2]));
            index += 4;
        }
    }
    return bytes;
}

// dimensions is the number of leading braces, 0 for an empty array; elements is filled only for
// one dimension, with an empty optional for each NULL.
struct ArrayLiteral {
    std::size_t dimensions = 0;
    std::vector<std::optional<std::string>> elements;
};

/// An array's text: "{1,NULL,"a \"b\""}", perhaps after explicit bounds ("[0:1]={…}"). Only a
/// one-dimensional array's elements are read; for more the nesting depth is all that is needed.
std::optional<ArrayLiteral> parse_array_literal(std::string_view text)
{
    // Explicit bounds are skipped up to '='; their values are not kept.
    if (text.starts_with('[')) {
        std::size_t const equals = text.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(equals + 1);
    }
    ArrayLiteral literal;
    while (literal.dimensions < text.size() && text[literal.dimensions] == '{')
        ++literal.dimensions;
    if (literal.dimensions == 0)
        return std::nullopt;
    // More than one dimension returns at once, with no elements read.
    if (literal.dimensions > 1)
        return literal;
    text.remove_prefix(1);
    // An empty array "{}" is reported with 0 dimensions, matching the binary form of an empty
    // array.
    if (text == "}") {
        literal.dimensions = 0;
        return literal;
    }
    for (;;) {
        while (take(text, ' ')) { }
        std::string element;
        bool quoted = false;
        // A quoted element keeps its spaces and takes the character after each backslash
        // literally; it is never NULL, even when spelled NULL.
        if (take(text, '"')) {
            quoted = true;
            for (;;) {
                if (text.empty())
                    return std::nullopt;
                char c = text.front();
                text.remove_prefix(1);
                if (c == '"')
                    break;
                if (c == '\\') {
                    if (text.empty())
                        return std::nullopt;
                    c = text.front();
                    text.remove_prefix(1);
                }
                element.push_back(c);
            }
        } else {
            // An unquoted element runs to the next comma or closing brace, with trailing spaces
            // dropped; leading ones were skipped above.
            while (!text.empty() && text.front() != ',' && text.front() != '}')
                element.push_back(text.front()), text.remove_prefix(1);
            while (!element.empty() && element.back() == ' ')
                element.pop_back();
        }
        while (take(text, ' ')) { }
        // Only an unquoted "NULL" or "null" means NULL.
        bool const is_null = !quoted && (element == "NULL" || element == "null");
        literal.elements.push_back(is_null ? std::nullopt : std::optional(std::move(element)));
        if (take(text, ','))
            continue;
        // After the last element only the closing brace may remain; anything else, including text
        // after it, fails.
        if (text == "}")
            return literal;
        return std::nullopt;
    }
}

/// The binary form of an array's text, element by element; enough of the header alone when the
/// binary decoder shows a placeholder for it.
std::optional<std::string> array_binary_from_text(PgType const& type, std::string_view text)
{
    auto const literal = parse_array_literal(text);
    if (!literal)
        return std::nullopt;
    // The header is the dimension count, a flags word of 0 and the element oid, each 4 bytes
    // big-endian.
    std::string out = big_endian(literal->dimensions, 4) + big_endian(0, 4) + big_endian(type.element_oid, 4);
    if (literal->dimensions != 1) {
        // For more than one dimension only a header with size 1 and lower bound 1 per dimension is
        // built, and no elements follow.
        for (std::size_t dimension = 0; dimension < literal->dimensions; ++dimension)
            out += big_endian(1, 4) + big_endian(1, 4);
        return out;
    }
    // One dimension: its length and lower bound 1; a list longer than PG_ARRAY_ELEMENT_LIMIT gets
    // the header alone.
    out += big_endian(literal->elements.size(), 4) + big_endian(1, 4);
    if (literal->elements.size() > PG_ARRAY_ELEMENT_LIMIT)
        return out;
    for (auto const& element : literal->elements) {
        if (!element) {
            // A NULL element is a length of -1 with no bytes after it.
            append_big_endian(out, std::uint32_t(-1), 4);
            continue;
        }
        auto binary = pg_binary_from_text(type.element_oid, *element);
        // One element that cannot be converted fails the whole array, so the caller shows the text
        // instead.
        if (!binary)
            return std::nullopt;
        append_big_endian(out, binary->size(), 4);
        out += *binary;
    }
    return out;
}

} // namespace

std::optional<std::string> pg_binary_from_text(PgOid oid, std::string_view text)
{
    // Each case builds that type's binary layout; an unlisted oid gives nothing, which sends the
    // caller back to the text.
    switch (oid) {
    case pg_oid::BOOL:
        // Only "t" and "f" are accepted; a boolean is the single byte 1 or 0.
        if (text == "t" || text == "f")
            return std::string(1, text == "t" ? '\1' : '\0');
        return std::nullopt;
    case pg_oid::INT2:
        return integer_binary<std::int16_t>(text);
    case pg_oid::INT4:
        return integer_binary<std::int32_t>(text);
    case pg_oid::INT8:
        return integer_binary<std::int64_t>(text);
    case pg_oid::FLOAT4:
        return float_binary<float, std::uint32_t>(text);
    case pg_oid::FLOAT8:
        return float_binary<double, std::uint64_t>(text);
    case pg_oid::NUMERIC:
        return numeric_binary(text);
    case pg_oid::TEXT:
    case pg_oid::VARCHAR:
    case pg_oid::BPCHAR:
    case pg_oid::NAME:
    case pg_oid::JSON:
        return std::string(text);
    case pg_oid::JSONB:
        // jsonb's binary form is a version byte of 1 followed by the JSON text.
        return '\1' + std::string(text);
    case pg_oid::DATE:
        return date_binary(text);
    case pg_oid::TIME:
        return time_binary(text);
    case pg_oid::TIMESTAMP:
        return timestamp_binary(text, false);
    case pg_oid::TIMESTAMPTZ:
        return timestamp_binary(text, true);
    case pg_oid::UUID:
        return uuid_binary(text);
    default:
        return std::nullopt;
    }
}

CellValue pg_text_cell_value(PgType const& type, std::optional<std::string_view> text)
{
    // NULL stays NULL before any type check.
    if (!text)
        return NullCell {};
    // Types the binary decoders do not read are shown as the server wrote them.
    if (!pg_decodes_binary(type))
        return make_text_cell(*text);
    if (!type.is_array) {
        switch (type.oid) {
        case pg_oid::BYTEA:
            // bytea text that is neither valid hex nor valid escape form is shown as text.
            if (auto bytes = bytea_bytes(*text))
                return make_binary_cell(*bytes);
            return make_text_cell(*text);
        case pg_oid::TEXT:
        case pg_oid::VARCHAR:
        case pg_oid::BPCHAR:
        case pg_oid::NAME:
        case pg_oid::JSON:
            // The binary form is the text itself: no copy needed.
            if (auto cell = pg_cell_value(type, *text))
                return std::move(*cell);
            return make_text_cell(*text);
        default:
            break;
        }
    }
    // Arrays are rebuilt from their literal; other types are converted by oid.
    auto const binary = type.is_array ? array_binary_from_text(type, *text) : pg_binary_from_text(type.oid, *text);
    if (binary) {
        if (auto cell = pg_cell_value(type, *binary))
            return std::move(*cell);
    }
    // Any failure in conversion or decoding ends here, so this function always returns a cell.
    return make_text_cell(*text);
}

} // namespace db_client
