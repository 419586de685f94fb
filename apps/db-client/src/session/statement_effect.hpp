#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog.hpp"

namespace db_client {

/// One part of a table name as written: quoted parts keep their case, bare ones do not.
struct NamePart {
    std::string text;
    bool quoted = false;

    bool operator==(NamePart const&) const = default;
};

/// What a statement that ran may have changed in the catalog, judged by its first words.
struct StatementEffect {
    enum class Kind : std::uint8_t {
        /// Changes nothing the catalog shows (a query, SET, BEGIN, ...).
        None,
        /// Changes rows only (INSERT, UPDATE, DELETE, REPLACE, MERGE): one table's count at most.
        Rows,
        /// May change the schema, or does something the client cannot see into (CALL, DO, ...).
        Schema,
    };
    Kind kind = Kind::None;
    /// For Rows: the table the statement names, when it could be read.
    std::optional<NamePart> schema;
    std::optional<NamePart> table;

    bool operator==(StatementEffect const&) const = default;
};

/// Reads the statement's leading keyword after blanks, comments and opening parentheses, and for
/// a row change the table it names. A lexical test on the first words only; one statement.
StatementEffect statement_effect(std::string_view sql);

/// The catalog table a row change named: a quoted part must match exactly, a bare one also
/// ignoring case; without a schema the name must be unique in the catalog. Nothing when it
/// cannot be told.
std::optional<TableRef> find_named_table(Catalog const& catalog, StatementEffect const& effect);

} // namespace db_client
