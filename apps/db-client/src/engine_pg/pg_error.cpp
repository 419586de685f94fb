/*
 * Turns libpq's and the server's error reports into the client's error texts. Connection failures
 * are split into one paragraph per attempt, repeated attempts are dropped, the rest is tidied, and
 * a kind chosen by matching known phrases is put in front. Statement failures use the server's
 * diagnostic fields when both a SQLSTATE and a primary message are present, adding DETAIL, HINT
 * and a caret line under the reported position; otherwise the connection's status picks a
 * transport kind. The server's 1-based character positions become byte offsets by skipping UTF-8
 * continuation bytes, and pg_error_offset and pg_position_lines both rely on that conversion.
 */
#include "pg_error.hpp"

#include <charconv>
#include <vector>

namespace db_client {

namespace {

// Splitting happens only where this prefix follows a newline, so the first paragraph need not
// begin with it.
constexpr std::string_view ATTEMPT_PREFIX = "connection to server ";

/// libpq writes one paragraph per connection attempt, each starting "connection to server".
std::vector<std::string_view> attempts(std::string_view message)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        // The newline stays with the earlier part (next + 1), so joining the parts gives back the
        // message. For example, "connection to server A failed\nconnection to server B failed"
        // gives two parts, the first ending in '\n'. An empty message gives one empty part.
        std::size_t next = message.find(std::string("\n") + std::string(ATTEMPT_PREFIX), start);
        if (next == std::string_view::npos) {
            parts.push_back(message.substr(start));
            return parts;
        }
        parts.push_back(message.substr(start, next + 1 - start));
        start = next + 1;
    }
}

bool contains(std::string_view text, std::string_view needle)
{
    return text.find(needle) != std::string_view::npos;
}

std::string_view field(PGresult const* result, int code)
{
    // A null result and a field the result lacks both give an empty view, so callers only test
    // empty().
    char const* value = result ? PQresultErrorField(result, code) : nullptr;
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

std::string tidy_libpq_message(std::string_view message)
{
    std::string text;
    text.reserve(message.size());
    for (std::size_t index = 0; index < message.size(); ++index) {
        // A newline followed by a tab becomes one space and both characters are consumed, so
        // "failed:\n\tFATAL" becomes "failed: FATAL".
        if (message[index] == '\n' && index + 1 < message.size() && message[index + 1] == '\t') {
            text.push_back(' ');
            ++index;
            continue;
        }
        text.push_back(message[index]);
    }
    // An all-white-space message ends up empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

std::string pg_connect_error_text(std::string_view libpq_message)
{
    // With sslmode "prefer" a refused login is tried over TLS and again in plain text, and
    // libpq reports both attempts; an attempt that repeats an earlier one is left out.
    std::vector<std::string_view> kept;
    // Parts are compared in tidied form, so attempts that differ only in trailing white space or
    // "\n\t" count as repeats. The first occurrence is kept and the order is kept.
    for (auto part : attempts(libpq_message)) {
        bool repeated = false;
        for (auto earlier : kept)
            repeated = repeated || tidy_libpq_message(earlier) == tidy_libpq_message(part);
        if (!repeated)
            kept.push_back(part);
    }
    std::string message;
    for (auto part : kept)
        message += part;
    message = tidy_libpq_message(message);
    // The checks run in order and the first match wins, so a message holding both "timeout
    // expired" and "FATAL:" is reported as a timeout.
    std::string_view kind = "error connecting to server";
    // A verify mode that fails names what failed: the certificate's host name or its chain.
    if (contains(message, "does not match host name"))
        kind = "server certificate does not match the host name";
    else if (contains(message, "certificate verify failed"))
        kind = "server certificate not trusted (check the CA file)";
    else if (contains(message, "root certificate file"))
        kind = "no CA file to verify the server certificate";
    else if (contains(message, "timeout expired"))
        kind = "timeout waiting for server";
    else if (contains(message, "FATAL:") || contains(message, "ERROR:"))
        kind = "db error";
    else if (contains(message, "no password supplied") || contains(message, "fe_sendauth"))
        kind = "authentication error";
    else if (contains(message, "invalid connection option") || contains(message, "invalid integer value")
        || contains(message, "invalid port number"))
        kind = "invalid configuration";
    // An empty libpq message gives the kind alone, with no ": ".
    if (message.empty())
        return std::string(kind);
    return std::string(kind) + ": " + message;
}

// Example: "é x" is the bytes C3 A9 20 78. Position 1 gives offset 0, position 2 gives offset 2
// because A9 is skipped, and position 4 (one past the three characters) gives 4, the size.
// Position 5 gives nothing, and position 0 means the server named no position.
std::optional<std::size_t> pg_position_offset(std::string_view statement, std::size_t position)
{
    // The server counts characters, not bytes; continuation bytes are 10xxxxxx.
    if (position == 0)
        return std::nullopt;
    std::size_t seen = 0;
    for (std::size_t offset = 0; offset < statement.size(); ++offset) {
        if ((static_cast<unsigned char>(statement[offset]) & 0xC0) == 0x80)
            continue;
        if (++seen == position)
            return offset;
    }
    if (position == seen + 1)
        return statement.size();
    return std::nullopt;
}

std::optional<std::size_t> pg_error_offset(PGresult const* result, std::string_view statement)
{
    auto const position_text = field(result, PG_DIAG_STATEMENT_POSITION);
    std::size_t position = 0;
    // from_chars leaves position at 0 when the field is empty or not a number, and
    // pg_position_offset turns 0 into nothing.
    std::from_chars(position_text.data(), position_text.data() + position_text.size(), position);
    return pg_position_offset(statement, position);
}

std::string pg_position_lines(std::string_view statement, std::size_t position)
{
    auto const found = pg_position_offset(statement, position);
    // There are no lines both when there is no position and when the offset is one past the end,
    // which the caret could not point at.
    if (!found || *found >= statement.size())
        return {};
    std::size_t const offset = *found;
    // Searching from offset - 1 means a position on a line's first character starts that line
    // rather than the one before it.
    std::size_t const previous_break = offset == 0 ? std::string_view::npos : statement.rfind('\n', offset - 1);
    std::size_t const line_start = previous_break == std::string_view::npos ? 0 : previous_break + 1;
    std::size_t line_end = statement.find('\n', offset);
    if (line_end == std::string_view::npos)
        line_end = statement.size();
    // The 1-based line number is one plus the newlines before line_start.
    std::size_t line_number = 1;
    for (std::size_t index = 0; index < line_start; ++index)
        line_number += statement[index] == '\n';
    std::size_t column = 0;
    for (std::size_t index = line_start; index < offset; ++index)
        column += (static_cast<unsigned char>(statement[index]) & 0xC0) != 0x80;
    std::string const label = "LINE " + std::to_string(line_number) + ": ";
    std::string text = label;
    text += statement.substr(line_start, line_end - line_start);
    text += "\n";
    text.append(label.size() + column, ' ');
    text += "^";
    return text;
}

std::string pg_result_error_text(PGconn* connection, PGresult const* result, std::string_view statement)
{
    std::string_view const primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
    // Without both a SQLSTATE and a primary message, the failure is treated as a transport error
    // below.
    if (!field(result, PG_DIAG_SQLSTATE).empty() && !primary.empty()) {
        std::string_view severity = field(result, PG_DIAG_SEVERITY);
        std::string text = "db error: ";
        // A missing severity is shown as ERROR.
        text += severity.empty() ? "ERROR" : severity;
        text += ": ";
        text += primary;
        if (auto detail = field(result, PG_DIAG_MESSAGE_DETAIL); !detail.empty())
            text += std::string("\nDETAIL: ") + std::string(detail);
        if (auto hint = field(result, PG_DIAG_MESSAGE_HINT); !hint.empty())
            text += std::string("\nHINT: ") + std::string(hint);
        std::size_t position = 0;
        auto const position_text = field(result, PG_DIAG_STATEMENT_POSITION);
        std::from_chars(position_text.data(), position_text.data() + position_text.size(), position);
        if (auto lines = pg_position_lines(statement, position); !lines.empty())
            text += "\n" + lines;
        return text;
    }
    std::string message;
    // The result's own message is preferred. When the result is null, as after a failed send, or
    // its message is empty, the connection's message is used.
    if (result && PQresultErrorMessage(result)[0] != '\0')
        message = tidy_libpq_message(PQresultErrorMessage(result));
    else
        message = tidy_libpq_message(PQerrorMessage(connection));
    // A connection that libpq reports as CONNECTION_BAD is named as closed. Any other state is a
    // communication error.
    std::string_view const kind
        = PQstatus(connection) == CONNECTION_BAD ? "connection closed" : "error communicating with the server";
    if (message.empty())
        return std::string(kind);
    return std::string(kind) + ": " + message;
}

} // namespace db_client
