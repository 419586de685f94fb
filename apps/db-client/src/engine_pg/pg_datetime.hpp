#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db_client {

/// Texts of the binary date and time values. Each takes the value's bytes and gives
/// nothing when they are malformed. Fractions of seconds are written only when not zero: 3
/// digits for whole milliseconds, else 6 for whole microseconds. Years outside 0 to 9999 get
/// an explicit sign. The infinities PostgreSQL stores for date and timestamps are written as
/// "infinity" and "-infinity", as the server writes them.

/// date (int32 days since 2000-01-01): "2024-01-02".
std::optional<std::string> pg_date_text(std::string_view bytes);
/// time (int64 microseconds since midnight): "03:04:05.123".
std::optional<std::string> pg_time_text(std::string_view bytes);
/// timestamp (int64 microseconds since 2000-01-01 00:00): "2024-01-02 03:04:05.123456".
std::optional<std::string> pg_timestamp_text(std::string_view bytes);
/// timestamptz, RFC 3339 in UTC: "2024-03-05T14:07:09.250+00:00".
std::optional<std::string> pg_timestamptz_text(std::string_view bytes);

} // namespace db_client
