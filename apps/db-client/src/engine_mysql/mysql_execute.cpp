#include "mysql_connection.hpp"
#include "mysql_cell.hpp"
#include "mysql_text_rows.hpp"
#include "overloaded.hpp"
#include "sql_read_only.hpp"

#include <span>

namespace db_client {

namespace {

/// Whether an open transaction could be hurt by interrupting the statement: one is open, or
/// autocommit is off so that every statement joins one.
bool is_in_transaction(MYSQL* mysql)
{
    unsigned int status = 0;
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return true;
    return (status & SERVER_STATUS_IN_TRANS) != 0 || (status & SERVER_STATUS_AUTOCOMMIT) == 0;
}

std::vector<std::string> column_names(MYSQL_FIELD const* fields, unsigned int column_count)
{
    std::vector<std::string> names;
    names.reserve(column_count);
    for (unsigned int column = 0; column < column_count; ++column)
        names.emplace_back(fields[column].name, fields[column].name_length);
    return names;
}

std::vector<ValueKind> column_kinds(MYSQL_FIELD const* fields, unsigned int column_count)
{
    std::vector<ValueKind> kinds;
    kinds.reserve(column_count);
    for (unsigned int column = 0; column < column_count; ++column) {
        MYSQL_FIELD const& field = fields[column];
        // An unsigned BIGINT above the int64 range arrives as text; it is a number all the same.
        bool const decimal = field.type == MYSQL_TYPE_NEWDECIMAL || field.type == MYSQL_TYPE_DECIMAL
            || (field.type == MYSQL_TYPE_LONGLONG && (field.flags & UNSIGNED_FLAG) != 0);
        kinds.push_back(decimal ? ValueKind::Decimal : ValueKind::Cell);
    }
    return kinds;
}

Row convert_row(MYSQL_ROW values, unsigned long const* lengths, MYSQL_FIELD const* fields, unsigned int column_count)
{
    Row row;
    row.reserve(column_count);
    for (unsigned int column = 0; column < column_count; ++column)
        row.push_back(text_protocol_cell(fields[column], values[column], lengths[column]));
    return row;
}

/// The rows of a statement, and whether it was killed because rows were left over.
struct ReadRows {
    QueryOutcome outcome;
    bool interrupted = false;
};

/// Streams the first result set under the common limits. When rows are left over, an
/// interruptible statement is killed from a second connection, so that dropping the result
/// reads only what is already in flight instead of the rest of a possibly huge result.
ReadRows read_rows(MysqlConnection& connection, Stopwatch const& stopwatch, bool interruptible)
{
    MYSQL* mysql = connection.handle();
    MysqlResult result(mysql_use_result(mysql));
    if (!result)
        return { std::unexpected(error_text(mysql)) };
    unsigned int const column_count = mysql_num_fields(result.get());
    MYSQL_FIELD const* fields = mysql_fetch_fields(result.get());
    RowCollector rows(column_names(fields, column_count), column_kinds(fields, column_count));
    for (;;) {
        MYSQL_ROW values = mysql_fetch_row(result.get());
        if (!values) {
            if (mysql_errno(mysql) != 0)
                return { std::unexpected(error_text(mysql)) };
            return { std::move(rows).finish(stopwatch) };
        }
        if (!rows.accepts_more()
            || !rows.keep(convert_row(values, mysql_fetch_lengths(result.get()), fields, column_count)))
            break;
    }
    bool const interrupted = interruptible && kill_query(connection.options(), connection.connection_id());
    result.reset();
    return { std::move(rows).finish(stopwatch), interrupted };
}

/// Reads and drops the rest of the response (the further result sets and final status of a
/// CALL), so the connection can take the next statement. An error in it is the statement's.
std::expected<void, std::string> drop_remaining_results(MYSQL* mysql)
{
    while (mysql_more_results(mysql)) {
        int const status = mysql_next_result(mysql);
        if (status > 0)
            return std::unexpected(error_text(mysql));
        if (status < 0)
            break;
        MysqlResult dropped(mysql_use_result(mysql));
    }
    return {};
}

/// Parameters bound by their cells' own types; the cells are kept so the buffers stay valid.
class ParameterBindings {
public:
    explicit ParameterBindings(std::span<CellValue const> parameters)
        : m_values(parameters.begin(), parameters.end())
        , m_binds(m_values.size())
        , m_lengths(m_values.size())
    {
        for (std::size_t index = 0; index < m_values.size(); ++index)
            bind(m_binds[index], m_values[index], m_lengths[index]);
    }

    MYSQL_BIND* binds() { return m_binds.data(); }

private:
    static void bind(MYSQL_BIND& bind, CellValue& value, unsigned long& length)
    {
        std::visit(Overloaded {
                       [&](NullCell) { bind.buffer_type = MYSQL_TYPE_NULL; },
                       [&](std::int64_t& number) {
                           bind.buffer_type = MYSQL_TYPE_LONGLONG;
                           bind.buffer = &number;
                       },
                       [&](double& number) {
                           bind.buffer_type = MYSQL_TYPE_DOUBLE;
                           bind.buffer = &number;
                       },
                       [&](std::string& text) { bind_bytes(bind, MYSQL_TYPE_STRING, text, length); },
                       [&](BinaryCell& binary) { bind_bytes(bind, MYSQL_TYPE_BLOB, binary.bytes, length); },
                   },
            value);
    }

    static void bind_bytes(MYSQL_BIND& bind, enum_field_types type, std::string& bytes, unsigned long& length)
    {
        length = bytes.size();
        bind.buffer_type = type;
        bind.buffer = bytes.data();
        bind.buffer_length = length;
        bind.length = &length;
    }

    std::vector<CellValue> m_values;
    std::vector<MYSQL_BIND> m_binds;
    std::vector<unsigned long> m_lengths;
};

/// A prepared statement's rows, every value fetched as text and read as the text protocol's.
QueryOutcome read_statement_rows(MYSQL_STMT* statement, MYSQL_RES* metadata, Stopwatch const& stopwatch)
{
    unsigned int const column_count = mysql_num_fields(metadata);
    MYSQL_FIELD const* fields = mysql_fetch_fields(metadata);
    RowCollector rows(column_names(fields, column_count), column_kinds(fields, column_count));
    TextBindings bindings(column_count);
    if (mysql_stmt_bind_result(statement, bindings.binds.data()) != 0)
        return std::unexpected(error_text(statement));
    for (;;) {
        int const status = mysql_stmt_fetch(statement);
        if (status == MYSQL_NO_DATA)
            break;
        if (status != 0 && status != MYSQL_DATA_TRUNCATED)
            return std::unexpected(error_text(statement));
        if (!rows.accepts_more())
            break;
        Row row;
        row.reserve(column_count);
        for (unsigned int column = 0; column < column_count; ++column) {
            unsigned long const length = bindings.lengths[column];
            if (bindings.is_null[column]) {
                row.push_back(text_protocol_cell(fields[column], nullptr, 0));
            } else if (length <= INLINE_TEXT_BYTES) {
                row.push_back(text_protocol_cell(fields[column], bindings.buffers[column].data(), length));
            } else {
                auto text = long_text(statement, column, length);
                if (!text)
                    return std::unexpected(std::move(text.error()));
                row.push_back(text_protocol_cell(fields[column], text->data(), text->size()));
            }
        }
        if (!rows.keep(std::move(row)))
            break;
    }
    return std::move(rows).finish(stopwatch);
}

} // namespace

QueryOutcome execute(MysqlConnection& connection, std::string_view sql, std::span<CellValue const> parameters)
{
    if (parameters.empty())
        return execute(connection, sql);
    std::string_view const text = trim_sql(sql);
    MYSQL* mysql = connection.handle();
    Stopwatch const stopwatch;
    MysqlStatement statement(mysql_stmt_init(mysql));
    if (!statement)
        return std::unexpected(error_text(mysql));
    if (mysql_stmt_prepare(statement.get(), text.data(), text.size()) != 0)
        return std::unexpected(error_text(statement.get()));
    if (mysql_stmt_param_count(statement.get()) != parameters.size())
        return std::unexpected("expected " + std::to_string(mysql_stmt_param_count(statement.get())) + " parameters but got "
            + std::to_string(parameters.size()));
    ParameterBindings bindings(parameters);
    if (mysql_stmt_bind_param(statement.get(), bindings.binds()) != 0 || mysql_stmt_execute(statement.get()) != 0)
        return std::unexpected(error_text(statement.get()));
    MysqlResult metadata(mysql_stmt_result_metadata(statement.get()));
    if (!metadata)
        return effect_result(mysql_stmt_affected_rows(statement.get()), stopwatch);
    return read_statement_rows(statement.get(), metadata.get(), stopwatch);
}

QueryOutcome execute(MysqlConnection& connection, std::string_view sql)
{
    std::string_view const text = trim_sql(sql);
    if (text.empty())
        return QueryResult {};
    MYSQL* mysql = connection.handle();
    bool const interruptible = is_read_only_statement(text, SqlDialect::Mysql) && !is_in_transaction(mysql);
    Stopwatch const stopwatch;
    if (mysql_real_query(mysql, text.data(), text.size()) != 0)
        return std::unexpected(error_text(mysql));
    ReadRows read;
    if (mysql_field_count(mysql) == 0)
        read.outcome = effect_result(mysql_affected_rows(mysql), stopwatch);
    else
        read = read_rows(connection, stopwatch, interruptible);
    auto rest = drop_remaining_results(mysql);
    // After our own kill the rest can only be the interruption we caused.
    if (read.outcome && !rest && !read.interrupted)
        return std::unexpected(std::move(rest.error()));
    return std::move(read.outcome);
}

} // namespace db_client
