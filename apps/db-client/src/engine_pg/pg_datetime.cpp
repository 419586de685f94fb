/*
 * Turns PostgreSQL's binary date, time and timestamp values into display text, or returns nothing
 * when the bytes have the wrong length or the value is out of range. Each public function reads
 * one big-endian integer of fixed width with read_exact_integer. The extreme integers of that
 * width become "infinity" and "-infinity", and any other value counts from 2000-01-01. A timestamp
 * is split into a whole day and the microseconds of that day: the day becomes a civil date and the
 * microseconds a clock time, both zero-padded.
 */
#include "pg_datetime.hpp"

#include <charconv>
#include <cstdint>
#include <limits>

#include "pg_wire.hpp"

namespace db_client {

namespace {

constexpr std::int64_t MICROS_PER_SECOND = 1000000;
constexpr std::int64_t MICROS_PER_DAY = 86400 * MICROS_PER_SECOND;
/// Days from 1970-01-01 to PostgreSQL's epoch 2000-01-01.
constexpr std::int64_t POSTGRES_EPOCH_DAYS = 10957;

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

/// Proleptic Gregorian date of a day count since 1970-01-01 (H. Hinnant's civil_from_days).
CivilDate civil_from_days(std::int64_t days)
{
    // The shift makes days count from 0000-03-01, so each 400-year era of 146097 days starts in
    // March and a leap day falls at the end of its year. The negative branch makes the era
    // division round down rather than toward zero.
    days += 719468;
    std::int64_t const era = (days >= 0 ? days : days - 146096) / 146097;
    auto const day_of_era = static_cast<std::uint64_t>(days - era * 146097);
    std::uint64_t const year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::uint64_t const day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::uint64_t const shifted_month = (5 * day_of_year + 2) / 153;
    auto const day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    // shifted_month counts from March, so 10 and 11 are January and February, which belong to the
    // following year.
    auto const month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    std::int64_t const year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
    return { year, month, day };
}

void append_padded(std::string& text, std::uint64_t value, int width)
{
    // 24 bytes hold the 20 digits of any 64-bit value, so to_chars cannot run out of room here.
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    for (int pad = width - static_cast<int>(end - buffer); pad > 0; --pad)
        text.push_back('0');
    text.append(buffer, end);
}

void append_date(std::string& text, std::int64_t days_since_2000)
{
    CivilDate const date = civil_from_days(days_since_2000 + POSTGRES_EPOCH_DAYS);
    // Years past four digits, or before year 0, take an explicit sign, as in "+10000-01-01".
    if (date.year < 0 || date.year > 9999) {
        text.push_back(date.year < 0 ? '-' : '+');
        append_padded(text, static_cast<std::uint64_t>(date.year < 0 ? -date.year : date.year), 4);
    } else {
        append_padded(text, static_cast<std::uint64_t>(date.year), 4);
    }
    text.push_back('-');
    append_padded(text, date.month, 2);
    text.push_back('-');
    append_padded(text, date.day, 2);
}

/// "HH:MM:SS" and the fraction, for microseconds within one day (24:00:00 included).
void append_time(std::string& text, std::int64_t micros)
{
    std::int64_t const seconds = micros / MICROS_PER_SECOND;
    std::int64_t const fraction = micros % MICROS_PER_SECOND;
    append_padded(text, static_cast<std::uint64_t>(seconds / 3600), 2);
    text.push_back(':');
    append_padded(text, static_cast<std::uint64_t>(seconds / 60 % 60), 2);
    text.push_back(':');
    append_padded(text, static_cast<std::uint64_t>(seconds % 60), 2);
    if (fraction == 0)
        return;
    text.push_back('.');
    // Whole milliseconds print three digits, anything finer prints six: 1500000 µs gives
    // "00:00:01.500" and 1000120 gives "00:00:01.000120".
    if (fraction % 1000 == 0)
        append_padded(text, static_cast<std::uint64_t>(fraction / 1000), 3);
    else
        append_padded(text, static_cast<std::uint64_t>(fraction), 6);
}

/// Splits microseconds since 2000-01-01 into whole days and the microseconds of that day.
void split_timestamp(std::int64_t micros, std::int64_t& days, std::int64_t& time_of_day)
{
    days = micros / MICROS_PER_DAY;
    time_of_day = micros % MICROS_PER_DAY;
    // Division truncates toward zero, so a negative instant is moved back one whole day: -1 µs
    // becomes day -1 at 23:59:59.999999, that is 1999-12-31.
    if (time_of_day < 0) {
        time_of_day += MICROS_PER_DAY;
        --days;
    }
}

std::optional<std::string> infinity_text(std::int64_t value, std::int64_t minimum, std::int64_t maximum)
{
    if (value == maximum)
        return std::string("infinity");
    if (value == minimum)
        return std::string("-infinity");
    return std::nullopt;
}

std::optional<std::string> timestamp_text(std::string_view bytes, char separator, bool with_offset)
{
    auto const value = read_exact_integer(bytes, 8);
    if (!value)
        return std::nullopt;
    if (auto infinite = infinity_text(*value, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()))
        return infinite;
    std::int64_t days = 0;
    std::int64_t time_of_day = 0;
    split_timestamp(*value, days, time_of_day);
    std::string text;
    text.reserve(32);
    append_date(text, days);
    text.push_back(separator);
    append_time(text, time_of_day);
    // Only timestamptz asks for the offset, always "+00:00": the microseconds are written as UTC,
    // and no session time zone is applied.
    if (with_offset)
        text.append("+00:00");
    return text;
}

} // namespace

std::optional<std::string> pg_date_text(std::string_view bytes)
{
    auto const value = read_exact_integer(bytes, 4);
    if (!value)
        return std::nullopt;
    // Day 0 becomes day 10957 since 1970, which is 2000-01-01.
    if (auto infinite = infinity_text(*value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
        return infinite;
    std::string text;
    append_date(text, *value);
    return text;
}

std::optional<std::string> pg_time_text(std::string_view bytes)
{
    auto const value = read_exact_integer(bytes, 8);
    // 24:00:00 is accepted, matching append_time's range; negative values and anything past a full
    // day are rejected.
    if (!value || *value < 0 || *value > MICROS_PER_DAY)
        return std::nullopt;
    std::string text;
    append_time(text, *value);
    return text;
}

std::optional<std::string> pg_timestamp_text(std::string_view bytes)
{
    return timestamp_text(bytes, ' ', false);
}

std::optional<std::string> pg_timestamptz_text(std::string_view bytes)
{
    return timestamp_text(bytes, 'T', true);
}

} // namespace db_client
