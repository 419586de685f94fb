/*
 * Converts window operations to and from the externally tagged JSON text of payload_json. Encoding
 * visits the variant, fills an ordered object with its fields in declaration order, and tags it
 * with the name at the variant's index. Decoding parses the payload, matches the tag against the
 * same names, and lets `decode_fields` read the fields for that index. Both directions rely on
 * `VARIANT_NAMES` listing the variant's alternatives in their exact order.
 */
#include "db_client_operation.hpp"

#include <array>
#include <limits>

#include "overloaded.hpp"
#include "payload_json.hpp"

namespace db_client {

namespace {

using nlohmann::ordered_json;

// Position i must name the i-th alternative of DbClientOperation. `encode_operation` tags by
// `index()`, and `decode_fields` switches on the index found here, so reordering either list
// breaks both directions.
constexpr std::array<std::string_view, 10> VARIANT_NAMES = {
    "FocusCatalog", "ShowResult", "RunHistory", "RunQuery", "Connect", "BrowseTable", "ExportCsv", "RefreshCatalog",
    "RunScript", "StopQuery",
};

// Passed as the maximum to `number()`, so any unsigned 64-bit generation is accepted.
constexpr std::uint64_t ANY = std::numeric_limits<std::uint64_t>::max();

/// Opens the fields of a variant; the expected-length text names the variant and its size.
std::expected<VariantFields, std::string> fields_of(TaggedVariant const& variant, std::span<std::string_view const> names)
{
    // No optional fields are allowed here, so the array form must list every field. For
    // ShowResult, ["id"] fails with "invalid length 1, expected struct variant
    // DbClientOperation::ShowResult with 2 elements".
    return VariantFields::open(*variant.fields, names,
        expected_length_text("DbClientOperation", VARIANT_NAMES[variant.index], names.size()));
}

// Evaluates the expression into target and returns its error at once from the enclosing function.
// Later fields are therefore read only after earlier ones succeed.
#define TRY_FIELD(target, expression)                  \
    auto target = (expression);                        \
    if (!target)                                       \
        return std::unexpected(std::move(target.error()))

std::expected<DbClientOperation, std::string> decode_fields(TaggedVariant const& variant)
{
    // Field names for each shape, in encoded order. A name's position is the index passed to
    // `text`, `number` or `optional_text`.
    static constexpr std::string_view focus[] = { "connection_id", "schema" };
    static constexpr std::string_view show[] = { "connection_id", "result_generation" };
    static constexpr std::string_view history[] = { "connection_id", "generation" };
    static constexpr std::string_view run[] = { "connection_id", "sql" };
    static constexpr std::string_view connect[] = { "connection_id" };
    static constexpr std::string_view browse[] = { "connection_id", "schema", "table" };
    switch (variant.index) {
    case 0: {
        TRY_FIELD(fields, fields_of(variant, focus));
        TRY_FIELD(id, fields->text(0));
        // A missing or null schema decodes as no schema, matching the null that `encode_operation`
        // writes.
        TRY_FIELD(schema, fields->optional_text(1));
        return operation::FocusCatalog { std::move(*id), std::move(*schema) };
    }
    // ShowResult and ExportCsv have identical fields, so both decode by one path and the index
    // picks the type.
    case 1:
    case 6: {
        TRY_FIELD(fields, fields_of(variant, show));
        TRY_FIELD(id, fields->text(0));
        TRY_FIELD(generation, fields->number(1, ANY));
        if (variant.index == 1)
            return operation::ShowResult { std::move(*id), *generation };
        return operation::ExportCsv { std::move(*id), *generation };
    }
    case 2: {
        TRY_FIELD(fields, fields_of(variant, history));
        TRY_FIELD(id, fields->text(0));
        TRY_FIELD(generation, fields->number(1, ANY));
        return operation::RunHistory { std::move(*id), *generation };
    }
    case 3:
    case 8: {
        TRY_FIELD(fields, fields_of(variant, run));
        TRY_FIELD(id, fields->text(0));
        TRY_FIELD(sql, fields->text(1));
        if (variant.index == 3)
            return operation::RunQuery { std::move(*id), std::move(*sql) };
        return operation::RunScript { std::move(*id), std::move(*sql) };
    }
    // Connect, RefreshCatalog and StopQuery carry only the connection id, so they share one path.
    case 4:
    case 7:
    case 9: {
        TRY_FIELD(fields, fields_of(variant, connect));
        TRY_FIELD(id, fields->text(0));
        if (variant.index == 4)
            return operation::Connect { std::move(*id) };
        if (variant.index == 7)
            return operation::RefreshCatalog { std::move(*id) };
        return operation::StopQuery { std::move(*id) };
    }
    // `open_variant` yields only indices below ten, and every other index has its own case, so
    // only BrowseTable (index 5) arrives here.
    default: {
        TRY_FIELD(fields, fields_of(variant, browse));
        TRY_FIELD(id, fields->text(0));
        TRY_FIELD(schema, fields->text(1));
        TRY_FIELD(table, fields->text(2));
        return operation::BrowseTable { std::move(*id), std::move(*schema), std::move(*table) };
    }
    }
}

#undef TRY_FIELD

} // namespace

std::string encode_operation(DbClientOperation const& operation)
{
    ordered_json fields = ordered_json::object();
    std::visit(Overloaded {
                   [&](operation::FocusCatalog const& focus) {
                       fields["connection_id"] = focus.connection_id;
                       // An absent schema is written as an explicit null rather than left out.
                       fields["schema"] = focus.schema ? ordered_json(*focus.schema) : ordered_json(nullptr);
                   },
                   [&](operation::ShowResult const& show) {
                       fields["connection_id"] = show.connection_id;
                       fields["result_generation"] = show.result_generation;
                   },
                   [&](operation::RunHistory const& history) {
                       fields["connection_id"] = history.connection_id;
                       fields["generation"] = history.generation;
                   },
                   [&](operation::RunQuery const& run) {
                       fields["connection_id"] = run.connection_id;
                       fields["sql"] = run.sql;
                   },
                   [&](operation::RunScript const& run) {
                       fields["connection_id"] = run.connection_id;
                       fields["sql"] = run.sql;
                   },
                   [&](operation::Connect const& connect) { fields["connection_id"] = connect.connection_id; },
                   [&](operation::StopQuery const& stop) { fields["connection_id"] = stop.connection_id; },
                   [&](operation::BrowseTable const& browse) {
                       fields["connection_id"] = browse.connection_id;
                       fields["schema"] = browse.schema;
                       fields["table"] = browse.table;
                   },
                   [&](operation::ExportCsv const& export_csv) {
                       fields["connection_id"] = export_csv.connection_id;
                       fields["result_generation"] = export_csv.result_generation;
                   },
                   [&](operation::RefreshCatalog const& refresh) { fields["connection_id"] = refresh.connection_id; },
               },
        operation);
    return encode_tagged(VARIANT_NAMES[operation.index()], std::move(fields));
}

std::expected<DbClientOperation, std::string> decode_operation(std::string_view payload)
{
    // Errors come back as text: malformed JSON, a repeated member, an unknown tag, or a missing or
    // mistyped field.
    return decode_tagged<DbClientOperation>(payload, VARIANT_NAMES, decode_fields);
}

} // namespace db_client
