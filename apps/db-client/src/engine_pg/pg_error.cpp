#include "pg_error.hpp"

#include <vector>

namespace db_client {

namespace {

constexpr std::string_view ATTEMPT_PREFIX = "connection to server ";

/// libpq writes one paragraph per connection attempt, each starting "connection to server".
std::vector<std::string_view> attempts(std::string_view message)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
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
    char const* value = result ? PQresultErrorField(result, code) : nullptr;
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

std::string tidy_libpq_message(std::string_view message)
{
    std::string text;
    text.reserve(message.size());
    for (std::size_t index = 0; index < message.size(); ++index) {
        if (message[index] == '\n' && index + 1 < message.size() && message[index + 1] == '\t') {
            text.push_back(' ');
            ++index;
            continue;
        }
        text.push_back(message[index]);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

std::string pg_connect_error_text(std::string_view libpq_message)
{
    // With sslmode "prefer" a refused login is tried over TLS and again in plain text, and
    // libpq reports both attempts; an attempt that repeats an earlier one is left out.
    std::vector<std::string_view> kept;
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
    std::string_view kind = "error connecting to server";
    if (contains(message, "timeout expired"))
        kind = "timeout waiting for server";
    else if (contains(message, "FATAL:") || contains(message, "ERROR:"))
        kind = "db error";
    else if (contains(message, "no password supplied") || contains(message, "fe_sendauth"))
        kind = "authentication error";
    else if (contains(message, "invalid connection option") || contains(message, "invalid integer value")
        || contains(message, "invalid port number"))
        kind = "invalid configuration";
    if (message.empty())
        return std::string(kind);
    return std::string(kind) + ": " + message;
}

std::string pg_result_error_text(PGconn* connection, PGresult const* result)
{
    std::string_view const primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
    if (!field(result, PG_DIAG_SQLSTATE).empty() && !primary.empty()) {
        std::string_view severity = field(result, PG_DIAG_SEVERITY);
        std::string text = "db error: ";
        text += severity.empty() ? "ERROR" : severity;
        text += ": ";
        text += primary;
        if (auto detail = field(result, PG_DIAG_MESSAGE_DETAIL); !detail.empty())
            text += std::string("\nDETAIL: ") + std::string(detail);
        if (auto hint = field(result, PG_DIAG_MESSAGE_HINT); !hint.empty())
            text += std::string("\nHINT: ") + std::string(hint);
        return text;
    }
    std::string message;
    if (result && PQresultErrorMessage(result)[0] != '\0')
        message = tidy_libpq_message(PQresultErrorMessage(result));
    else
        message = tidy_libpq_message(PQerrorMessage(connection));
    std::string_view const kind
        = PQstatus(connection) == CONNECTION_BAD ? "connection closed" : "error communicating with the server";
    if (message.empty())
        return std::string(kind);
    return std::string(kind) + ": " + message;
}

} // namespace db_client
