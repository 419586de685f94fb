/*
 * Reads MySQL results with every value as text, either from a text-protocol query or from a
 * prepared statement with one text parameter. Prepared results are bound into fixed inline
 * buffers, one per column. A value longer than its buffer is fetched a second time at its full
 * length, so extra memory is allocated only for long values. NULL is kept as an absent value
 * throughout.
 */
#include "mysql_text_rows.hpp"

#include <algorithm>

namespace db_client {

TextBindings::TextBindings(std::size_t column_count)
    : binds(column_count)
    , buffers(column_count)
    , lengths(column_count)
    , is_null(column_count)
{
    for (std::size_t column = 0; column < column_count; ++column) {
        binds[column].buffer_type = MYSQL_TYPE_STRING;
        // Each bind points into this object's own vectors, so those vectors must not be resized
        // once built.
        binds[column].buffer = buffers[column].data();
        binds[column].buffer_length = INLINE_TEXT_BYTES;
        binds[column].length = &lengths[column];
        binds[column].is_null = &is_null[column];
    }
}

std::expected<std::string, std::string> long_text(MYSQL_STMT* statement, unsigned int column, unsigned long length)
{
    std::string text(length, '\0');
    unsigned long fetched = 0;
    MYSQL_BIND bind {};
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = text.data();
    // The column is fetched again from offset 0, into a buffer as long as the length the first
    // fetch reported.
    bind.buffer_length = length;
    bind.length = &fetched;
    if (mysql_stmt_fetch_column(statement, &bind, column, 0) != 0)
        return std::unexpected(error_text(statement));
    // The result never grows beyond the buffer, even if the library reports more bytes.
    text.resize(std::min<unsigned long>(fetched, length));
    return text;
}

std::expected<TextRows, std::string> query_text_rows(MYSQL* mysql, std::string_view sql)
{
    if (mysql_real_query(mysql, sql.data(), sql.size()) != 0)
        return std::unexpected(error_text(mysql));
    MysqlResult result(mysql_store_result(mysql));
    // A null result with no fields means the statement had no result set and gives empty rows. A
    // null result with fields is a failure to read the result.
    if (!result) {
        if (mysql_field_count(mysql) != 0)
            return std::unexpected(error_text(mysql));
        return TextRows {};
    }
    unsigned int const column_count = mysql_num_fields(result.get());
    TextRows rows;
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        unsigned long const* lengths = mysql_fetch_lengths(result.get());
        TextRow& values = rows.emplace_back();
        for (unsigned int column = 0; column < column_count; ++column) {
            if (row[column])
                values.emplace_back(std::string(row[column], lengths[column]));
            else
                values.emplace_back(std::nullopt);
        }
    }
    return rows;
}

PreparedTextQuery::PreparedTextQuery(MysqlStatement statement)
    : m_statement(std::move(statement))
{
}

std::expected<PreparedTextQuery, std::string> PreparedTextQuery::prepare(MYSQL* mysql, std::string_view sql)
{
    MysqlStatement statement(mysql_stmt_init(mysql));
    if (!statement)
        return std::unexpected(error_text(mysql));
    if (mysql_stmt_prepare(statement.get(), sql.data(), sql.size()) != 0)
        return std::unexpected(error_text(statement.get()));
    return PreparedTextQuery(std::move(statement));
}

std::expected<TextRows, std::string> PreparedTextQuery::run(std::string_view parameter)
{
    MYSQL_STMT* statement = m_statement.get();
    unsigned long parameter_length = parameter.size();
    MYSQL_BIND bind {};
    bind.buffer_type = MYSQL_TYPE_STRING;
    // A parameter buffer is only read.
    bind.buffer = const_cast<char*>(parameter.data());
    bind.buffer_length = parameter_length;
    bind.length = &parameter_length;
    // The parameter is bound again on every run because its buffer differs each time.
    if (mysql_stmt_bind_param(statement, &bind) != 0 || mysql_stmt_execute(statement) != 0)
        return std::unexpected(error_text(statement));
    auto rows = fetch_all();
    // Freeing the result after reading lets the same statement run again for the next parameter.
    // It is freed whether the fetch succeeded or not.
    mysql_stmt_free_result(statement);
    return rows;
}

std::expected<TextRows, std::string> PreparedTextQuery::fetch_all()
{
    MYSQL_STMT* statement = m_statement.get();
    unsigned int const column_count = mysql_stmt_field_count(statement);
    TextBindings bindings(column_count);
    if (mysql_stmt_bind_result(statement, bindings.binds.data()) != 0)
        return std::unexpected(error_text(statement));
    TextRows rows;
    for (;;) {
        int const status = mysql_stmt_fetch(statement);
        if (status == MYSQL_NO_DATA)
            return rows;
        // Truncation is expected here: it only means a value exceeded its inline buffer, and that
        // value is fetched again below.
        if (status != 0 && status != MYSQL_DATA_TRUNCATED)
            return std::unexpected(error_text(statement));
        TextRow& values = rows.emplace_back();
        for (unsigned int column = 0; column < column_count; ++column) {
            unsigned long const length = bindings.lengths[column];
            if (bindings.is_null[column])
                values.emplace_back(std::nullopt);
            else if (length <= INLINE_TEXT_BYTES)
                values.emplace_back(std::string(bindings.buffers[column].data(), length));
            else if (auto text = long_text(statement, column, length))
                values.emplace_back(std::move(*text));
            else
                return std::unexpected(std::move(text.error()));
        }
    }
}

} // namespace db_client
