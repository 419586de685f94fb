/*
 * Checks the text written for binary PostgreSQL date, time, timestamp and timestamptz values: a
 * WireBuilder buffer goes in and an optional string comes back, empty when the width is wrong or
 * the value is out of range. Timestamps count microseconds from 2000-01-01, the server's epoch.
 */
#include <gtest/gtest.h>

#include <limits>

#include "pg_datetime.hpp"
#include "pg_wire_builder.hpp"

namespace db_client {
namespace {

using testing_support::WireBuilder;

constexpr std::int64_t SECOND = 1000000;
constexpr std::int64_t DAY = 86400 * SECOND;
/// 2024-01-01 00:00 UTC in microseconds since 2000-01-01.
constexpr std::int64_t NEW_YEAR_2024 = 8766 * DAY;

std::string timestamptz(std::int64_t micros)
{
    // A failed conversion becomes "(failed)", so EXPECT_EQ shows it as a plain mismatch.
    return pg_timestamptz_text(WireBuilder().i64(micros)).value_or("(failed)");
}

TEST(PgTimestamptzText, WritesRfc3339InUtcWithTheFractionRule)
{
    EXPECT_EQ(timestamptz(NEW_YEAR_2024), "2024-01-01T00:00:00+00:00");
    // Fraction rule: none for a whole second, three digits when the micros are whole milliseconds
    // (1500000 gives .500, 1000 gives .001), six digits otherwise.
    EXPECT_EQ(timestamptz(NEW_YEAR_2024 + 1500000), "2024-01-01T00:00:01.500+00:00");
    EXPECT_EQ(timestamptz(NEW_YEAR_2024 + 1000), "2024-01-01T00:00:00.001+00:00");
    EXPECT_EQ(timestamptz(NEW_YEAR_2024 + 123456), "2024-01-01T00:00:00.123456+00:00");
    EXPECT_EQ(timestamptz(757479845123456), "2024-01-02T03:04:05.123456+00:00");
    EXPECT_EQ(timestamptz(0), "2000-01-01T00:00:00+00:00");
    // -1 falls on the previous second, so the date and time round down rather than toward zero.
    EXPECT_EQ(timestamptz(-1), "1999-12-31T23:59:59.999999+00:00");
}

TEST(PgTimestamptzText, SignsYearsOutsideFourDigits)
{
    // 10000-01-01 is 8000 Gregorian years (2921940 days) after 2000-01-01; 1 BC (year 0, a leap
    // year) begins 730485 days before it and 2 BC (year -1) 365 days earlier.
    EXPECT_EQ(timestamptz(2921940 * DAY), "+10000-01-01T00:00:00+00:00");
    EXPECT_EQ(timestamptz(-730485 * DAY), "0000-01-01T00:00:00+00:00");
    EXPECT_EQ(timestamptz(-(730485 + 365) * DAY), "-0001-01-01T00:00:00+00:00");
}

TEST(PgTimestamptzText, WritesTheInfinities)
{
    // The int64 extremes stand for the infinities rather than for dates.
    EXPECT_EQ(timestamptz(std::numeric_limits<std::int64_t>::max()), "infinity");
    EXPECT_EQ(timestamptz(std::numeric_limits<std::int64_t>::min()), "-infinity");
}

TEST(PgDateTimeText, DateTimeAndTimestamp)
{
    EXPECT_EQ(pg_date_text(WireBuilder().i32(0x223f)), "2024-01-02");
    // For dates the int32 maximum stands for infinity.
    EXPECT_EQ(pg_date_text(WireBuilder().i32(std::numeric_limits<std::int32_t>::max())), "infinity");
    EXPECT_EQ(pg_time_text(WireBuilder().i64(3 * 3600 * SECOND + 4 * 60 * SECOND + 5 * SECOND + 250000)), "03:04:05.250");
    // Exactly one day is accepted and shown as 24:00:00; one microsecond more fails below.
    EXPECT_EQ(pg_time_text(WireBuilder().i64(24 * 3600 * SECOND)), "24:00:00");
    EXPECT_EQ(pg_timestamp_text(WireBuilder().i64(757479845123456)), "2024-01-02 03:04:05.123456");
}

TEST(PgDateTimeText, FailsOnWrongLengthsAndTimesOutsideADay)
{
    // Each function takes only its own width: four bytes for a date, eight for times and
    // timestamps.
    EXPECT_FALSE(pg_date_text(WireBuilder().i16(1)));
    EXPECT_FALSE(pg_time_text(WireBuilder().i32(1)));
    EXPECT_FALSE(pg_time_text(WireBuilder().i64(-1)));
    EXPECT_FALSE(pg_time_text(WireBuilder().i64(DAY + 1)));
    EXPECT_FALSE(pg_timestamptz_text(WireBuilder().i32(1)));
}

} // namespace
} // namespace db_client
