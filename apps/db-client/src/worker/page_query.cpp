/*
 * Builds the parameterized SELECT that reads one page of a browsed table in each engine's dialect,
 * and turns its result back into a page. browse_order chooses the key. page_statement uses
 * StatementText to quote names, bind values and choose placeholders, adds filter and anchor
 * conditions, and selects the key columns in front of "alias.*" so that the page's boundary keys
 * come back with its rows. A backward read (FromEnd or Before) flips the sort and sets reversed.
 * table_page then reverses the rows and strips key_columns columns, so it relies on the statement
 * page_statement returned for the same request.
 */
#include "page_query.hpp"

#include <algorithm>

#include "overloaded.hpp"

namespace db_client {

namespace {

/// The alias the page's SELECT gives the table, so that "<alias>.*" can follow the key columns
/// on every engine.
constexpr std::string_view TABLE_ALIAS = "page_rows";

/// The character that escapes "%", "_" and itself in a "contains" pattern: one that no engine's
/// string literal treats specially.
constexpr char LIKE_ESCAPE = '!';

std::string like_pattern(std::string_view value)
{
    // Escapes the value's own wildcards and wraps it in "%". For example, "50%_off" becomes
    // "%50!%!_off%".
    std::string pattern = "%";
    for (char c : value) {
        if (c == '%' || c == '_' || c == LIKE_ESCAPE)
            pattern.push_back(LIKE_ESCAPE);
        pattern.push_back(c);
    }
    pattern.push_back('%');
    return pattern;
}

class StatementText {
public:
    explicit StatementText(Engine engine)
        : m_engine(engine)
        , m_quote(engine == Engine::Mysql ? '`' : '"')
    {
    }

    std::string name(std::string_view identifier) const { return quote_identifier(identifier, m_quote); }

    std::string key_column(TableOrder const& order, std::size_t index) const
    {
        // rowid is written unquoted, so a real column named "rowid" cannot stand in for SQLite's
        // rowid.
        return order.rowid ? std::string("rowid") : name(order.key[index]);
    }

    /// "k" or "(k1, k2)".
    std::string key_tuple(TableOrder const& order) const
    {
        std::string tuple;
        for (std::size_t index = 0; index < order.key.size(); ++index)
            tuple += (index ? ", " : "") + key_column(order, index);
        // One key column compares as a scalar; several compare as a row value, such as (a, b) >
        // (?, ?), which orders column by column.
        return order.key.size() == 1 ? tuple : "(" + tuple + ")";
    }

    /// Binds the key's values: "?" or "(?, ?)".
    std::string bind_tuple(std::vector<CellValue> const& values, std::vector<CellValue>& parameters) const
    {
        std::string tuple;
        for (std::size_t index = 0; index < values.size(); ++index) {
            parameters.push_back(values[index]);
            tuple += index ? ", " : "";
            // Places are numbered by parameters.size() after each push, so Postgres numbering
            // continues across filters and key. For example, two filters take $1 and $2, and then
            // a two-column key binds ($3, $4).
            tuple += placeholder(parameters.size());
        }
        return values.size() == 1 ? tuple : "(" + tuple + ")";
    }

    std::string condition(ColumnFilter const& filter, std::vector<CellValue>& parameters) const
    {
        std::string const column = name(filter.column);
        auto bound = [&](std::string value) {
            parameters.emplace_back(std::move(value));
            return placeholder(parameters.size());
        };
        switch (filter.op) {
        case FilterOp::Contains: {
            // Casting to text lets "contains" match numbers and other non-text columns. Postgres
            // uses ILIKE, which ignores case.
            std::string const text = m_engine == Engine::Mysql ? "CAST(" + column + " AS CHAR)" : "CAST(" + column + " AS TEXT)";
            std::string const like = m_engine == Engine::Postgres ? " ILIKE " : " LIKE ";
            return text + like + bound(like_pattern(filter.value)) + " ESCAPE '" + LIKE_ESCAPE + "'";
        }
        case FilterOp::Equals:
            return column + " = " + bound(filter.value);
        case FilterOp::Greater:
            return column + " > " + bound(filter.value);
        case FilterOp::Less:
            return column + " < " + bound(filter.value);
        case FilterOp::IsNull:
            return column + " IS NULL";
        case FilterOp::IsNotNull:
            return column + " IS NOT NULL";
        }
        // Reached only for an op outside the enum; the condition then holds for every row.
        return "TRUE";
    }

    std::string order_by(TableOrder const& order, bool reversed) const
    {
        // Reading backwards flips every direction: ascending with reversed gives DESC.
        bool const ascending = order.ascending != reversed;
        std::string const direction = ascending ? " ASC" : " DESC";
        std::vector<std::string> terms;
        // The user's sort column comes first, and the key columns follow to break ties.
        if (order.sort_column)
            terms.push_back(name(*order.sort_column) + direction);
        for (std::size_t index = 0; index < order.key.size(); ++index)
            terms.push_back(key_column(order, index) + direction);
        std::string text;
        for (auto const& term : terms)
            text += (text.empty() ? " ORDER BY " : ", ") + term;
        return text;
    }

private:
    /// The placeholder of the parameter at this 1-based place.
    std::string placeholder(std::size_t place) const
    {
        return m_engine == Engine::Postgres ? "$" + std::to_string(place) : "?";
    }

    Engine m_engine;
    char m_quote;
};

} // namespace

std::string quote_identifier(std::string_view identifier, char quote)
{
    std::string quoted;
    quoted.reserve(identifier.size() + 2);
    quoted.push_back(quote);
    for (char c : identifier) {
        quoted.push_back(c);
        // Quotes inside are doubled, so a"b becomes "a""b".
        if (c == quote)
            quoted.push_back(quote);
    }
    quoted.push_back(quote);
    return quoted;
}

TableOrder browse_order(TableInfo const& table, Engine engine)
{
    TableOrder order;
    // Views get an empty order and are paged by OFFSET alone.
    if (table.is_view)
        return order;
    for (auto const& column : table.columns) {
        if (column.primary_key)
            order.key.push_back(column.name);
    }
    // On other engines, a table without a primary key stays keyless.
    if (order.key.empty() && engine == Engine::Sqlite) {
        order.key.push_back("rowid");
        order.rowid = true;
    }
    return order;
}

std::expected<PageStatement, std::string> page_statement(PageRequest const& request, Engine engine)
{
    StatementText const text(engine);
    TableOrder const& order = request.order;
    PageStatement statement;
    statement.key_columns = order.key.size();

    std::vector<std::string> conditions;
    for (ColumnFilter const& filter : request.filters)
        conditions.push_back(text.condition(filter, statement.parameters));
    std::uint64_t offset = 0;
    bool const ordered = !order.key.empty() || order.sort_column;
    auto key_condition = [&](std::vector<CellValue> const& key, bool after) -> std::expected<void, std::string> {
        // Keyset paging needs an order made of the key alone and an anchor key with one value per
        // key column.
        if (order.key.empty() || order.sort_column || key.size() != order.key.size())
            return std::unexpected(std::string("A page by key needs the table's key order"));
        // After on an ascending order gives ">", and Before gives "<"; a descending order swaps
        // them.
        bool const greater = after == order.ascending;
        conditions.push_back(text.key_tuple(order) + (greater ? " > " : " < ") + text.bind_tuple(key, statement.parameters));
        // Before reads backwards. With an ascending key, Before 50 and limit 3 gives "key < 50
        // ORDER BY key DESC LIMIT 3", which reads 49, 48, 47; table_page then restores 47, 48, 49.
        statement.reversed = !after;
        return {};
    };
    std::expected<void, std::string> anchored = std::visit(
        Overloaded {
            [&](page_anchor::FromStart const& start) -> std::expected<void, std::string> {
                offset = start.offset;
                return {};
            },
            [&](page_anchor::FromEnd const& end) -> std::expected<void, std::string> {
                // Without any order, "last rows" has no defined meaning, so FromEnd is refused.
                if (!ordered)
                    return std::unexpected(std::string("A table without a key or sort is read from its start only"));
                offset = end.offset;
                statement.reversed = true;
                return {};
            },
            [&](page_anchor::After const& after) { return key_condition(after.key, true); },
            [&](page_anchor::Before const& before) { return key_condition(before.key, false); },
        },
        request.anchor);
    if (!anchored)
        return std::unexpected(std::move(anchored.error()));

    std::string const alias = text.name(TABLE_ALIAS);
    std::string sql = "SELECT ";
    // The key columns come first, and their count is stored as key_columns for table_page to
    // strip.
    for (std::size_t index = 0; index < order.key.size(); ++index)
        sql += text.key_column(order, index) + ", ";
    // The table is always schema-qualified and aliased, e.g. "main"."t" AS "page_rows".
    sql += alias + ".* FROM " + text.name(request.table.schema) + "." + text.name(request.table.table) + " AS " + alias;
    for (std::size_t index = 0; index < conditions.size(); ++index)
        sql += (index ? " AND " : " WHERE ") + conditions[index];
    // LIMIT is always written; OFFSET is omitted when it is zero.
    sql += text.order_by(order, statement.reversed) + " LIMIT " + std::to_string(request.limit);
    if (offset > 0)
        sql += " OFFSET " + std::to_string(offset);
    statement.sql = std::move(sql);
    return statement;
}

TablePage table_page(QueryResult result, PageStatement const& statement)
{
    TablePage page;
    // The minimum guards against a result with fewer columns than the key count.
    auto const keys = static_cast<std::ptrdiff_t>(std::min(statement.key_columns, result.columns.size()));
    // Reversing first makes first_key and last_key follow browse order.
    if (statement.reversed)
        std::ranges::reverse(result.rows);
    if (!result.rows.empty()) {
        page.first_key.assign(result.rows.front().begin(), result.rows.front().begin() + keys);
        page.last_key.assign(result.rows.back().begin(), result.rows.back().begin() + keys);
    }
    for (auto& row : result.rows)
        row.erase(row.begin(), row.begin() + keys);
    result.columns.erase(result.columns.begin(), result.columns.begin() + keys);
    // Kinds are stripped only when there are at least as many as the key columns; a shorter list
    // is left as it is.
    if (result.kinds.size() >= static_cast<std::size_t>(keys))
        result.kinds.erase(result.kinds.begin(), result.kinds.begin() + keys);
    page.result = std::move(result);
    return page;
}

} // namespace db_client
