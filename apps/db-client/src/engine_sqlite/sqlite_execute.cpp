/*
 * Runs one SQL statement against a SQLite connection and turns the outcome into a QueryOutcome.
 * `execute` trims the text, prepares the first statement, refuses a second one, binds the
 * parameters, then picks one of two paths by column count. `read_rows` names and kinds the columns
 * and collects each stepped row through `cell_at`. `run_for_effect` steps to the end and reports
 * the rows changed. Every failure carries SQLite's message for the connection, and a failed
 * prepare also records the error offset on the connection, which each call clears first.
 */
#include "sqlite_connection.hpp"
#include "sqlite_statement.hpp"

#include <span>

#include "overloaded.hpp"

namespace db_client {

namespace {

CellValue cell_at(sqlite3_stmt* statement, int column)
{
    // The storage class of this value in this row decides the cell kind, not the declared type, so
    // one column can give integers in one row and texts in another; NULL and any other code become
    // NullCell.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        // The text pointer is taken before sqlite3_column_bytes so the byte count describes that
        // UTF-8 text; because the length is passed explicitly, embedded zero bytes are kept.
        auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement, column));
        return make_text_cell(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
    case SQLITE_BLOB: {
        auto const* bytes = static_cast<char const*>(sqlite3_column_blob(statement, column));
        return make_binary_cell(std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
    default:
        return NullCell {};
    }
}

/// A column declared NUMERIC or DECIMAL (any case, any precision) holds exact decimals; its
/// values come as integers, reals or texts, but all of them are numbers to the user.
ValueKind kind_of(sqlite3_stmt* statement, int column)
{
    // A column with no declared type, such as an expression, gives null here and stays a plain
    // cell.
    char const* declared = sqlite3_column_decltype(statement, column);
    if (!declared)
        return ValueKind::Cell;
    // Only ASCII letters are uppercased, so "decimal(10,2)" becomes "DECIMAL(10,2)" and matches;
    // because this is a substring search, any type name that merely contains either word also
    // counts as decimal.
    std::string upper(declared);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    bool const decimal = upper.find("NUMERIC") != std::string::npos || upper.find("DECIMAL") != std::string::npos;
    return decimal ? ValueKind::Decimal : ValueKind::Cell;
}

QueryOutcome read_rows(sqlite3* db, sqlite3_stmt* statement, Stopwatch const& stopwatch)
{
    int const column_count = sqlite3_column_count(statement);
    std::vector<std::string> columns;
    std::vector<ValueKind> kinds;
    columns.reserve(static_cast<std::size_t>(column_count));
    for (int column = 0; column < column_count; ++column) {
        char const* name = sqlite3_column_name(statement, column);
        columns.emplace_back(name ? name : "");
        kinds.push_back(kind_of(statement, column));
    }
    RowCollector rows(std::move(columns), std::move(kinds));
    for (;;) {
        // A failed step returns only the error, and the rows gathered so far are dropped.
        int const rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return std::unexpected(std::string(sqlite3_errmsg(db)));
        // The collector is asked only after a row has been stepped, so reaching its limit ends the
        // loop without reading that row, and the statement is not stepped again.
        if (!rows.accepts_more())
            break;
        Row row;
        row.reserve(static_cast<std::size_t>(column_count));
        for (int column = 0; column < column_count; ++column)
            row.push_back(cell_at(statement, column));
        // keep may also refuse the row it is given, which ends reading as well; finish then builds
        // the result from what was kept.
        if (!rows.keep(std::move(row)))
            break;
    }
    return std::move(rows).finish(stopwatch);
}

QueryOutcome run_for_effect(sqlite3* db, sqlite3_stmt* statement, Stopwatch const& stopwatch)
{
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE, so a DDL statement
    // would report the rows of whatever ran before it; the total tells whether this one changed any.
    auto const total_before = sqlite3_total_changes64(db);
    for (;;) {
        int const rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return std::unexpected(std::string(sqlite3_errmsg(db)));
    }
    bool const changed = sqlite3_total_changes64(db) != total_before;
    // Example: an UPDATE touching 3 rows raises the total by 3, so sqlite3_changes64 gives 3; a
    // CREATE TABLE run next leaves the total unchanged and reports 0 rather than that earlier 3.
    return effect_result(changed ? static_cast<std::uint64_t>(sqlite3_changes64(db)) : 0, stopwatch);
}

std::expected<void, std::string> bind_parameters(sqlite3* db, sqlite3_stmt* statement, std::span<CellValue const> parameters)
{
    // SQLite counts parameters by their largest index, so the span must supply every position from
    // 1 upward; a mismatch is refused before anything is bound.
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(parameters.size()))
        return std::unexpected("expected " + std::to_string(sqlite3_bind_parameter_count(statement)) + " parameters but got "
            + std::to_string(parameters.size()));
    for (std::size_t index = 0; index < parameters.size(); ++index) {
        // SQLite numbers parameters from 1, so the span's first value goes to position 1.
        int const position = static_cast<int>(index) + 1;
        int const rc = std::visit(Overloaded {
                                      [&](NullCell) { return sqlite3_bind_null(statement, position); },
                                      [&](std::int64_t value) { return sqlite3_bind_int64(statement, position, value); },
                                      [&](double value) { return sqlite3_bind_double(statement, position, value); },
                                      [&](std::string const& text) {
                                          // SQLITE_TRANSIENT makes SQLite copy the bytes, so the
                                          // caller's values need not outlive this call.
                                          return sqlite3_bind_text64(statement, position, text.data(), text.size(),
                                              SQLITE_TRANSIENT, SQLITE_UTF8);
                                      },
                                      [&](BinaryCell const& binary) {
                                          return sqlite3_bind_blob64(
                                              statement, position, binary.bytes.data(), binary.bytes.size(), SQLITE_TRANSIENT);
                                      },
                                  },
            parameters[index]);
        if (rc != SQLITE_OK)
            return std::unexpected(std::string(sqlite3_errmsg(db)));
    }
    return {};
}

} // namespace

QueryOutcome execute(SqliteConnection& connection, std::string_view sql)
{
    return execute(connection, sql, {});
}

QueryOutcome execute(SqliteConnection& connection, std::string_view sql, std::span<CellValue const> parameters)
{
    std::string_view const text = trim_sql(sql);
    // Cleared first so that an offset from an earlier failure never sticks to this call's result.
    connection.set_error_offset(std::nullopt);
    // Blank input is an empty result, not an error, and never reaches the database.
    if (text.empty())
        return QueryResult {};
    sqlite3* db = connection.db();
    // Started before preparing, so the reported time includes preparation.
    Stopwatch const stopwatch;
    std::string_view tail;
    auto statement = sqlite_prepare(db, text, &tail);
    if (!statement) {
        // A negative offset means SQLite could not point at a position, so none is recorded.
        if (int const offset = sqlite3_error_offset(db); offset >= 0)
            connection.set_error_offset(static_cast<std::size_t>(offset));
        return std::unexpected(std::move(statement.error()));
    }
    // Prepare the rest to learn whether it holds a second statement or only blanks and comments.
    auto next = sqlite_prepare(db, tail);
    if (!next)
        return std::unexpected(std::move(next.error()));
    // Example: "SELECT 1; SELECT 2" leaves " SELECT 2" as the tail, which prepares to a statement
    // and is refused; "SELECT 1; -- note" prepares to nothing and passes.
    if (*next)
        return std::unexpected(std::string("Multiple statements provided"));
    // A successful prepare with a null handle means the text held only comments or semicolons;
    // this counts as a statement changing 0 rows unless parameters were given.
    if (!*statement)
        return parameters.empty() ? QueryOutcome(effect_result(0, stopwatch))
                                  : QueryOutcome(std::unexpected(std::string("No statement to bind parameters to")));
    if (auto bound = bind_parameters(db, statement->get(), parameters); !bound)
        return std::unexpected(std::move(bound.error()));
    // Any statement that yields columns, such as a SELECT or a statement with RETURNING, is read
    // as rows; every other statement is stepped for its effect.
    if (sqlite3_column_count(statement->get()) > 0)
        return read_rows(db, statement->get(), stopwatch);
    return run_for_effect(db, statement->get(), stopwatch);
}

} // namespace db_client
