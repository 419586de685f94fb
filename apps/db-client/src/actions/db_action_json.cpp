/*
 * Converts DbAction variants to and from tagged JSON and to a one-line debug text. visit_fields is
 * the single list of each variant's fields in declared order, walked by encoding, decoding and
 * describing, so a field added there reaches all three. Encoding writes an optional string only
 * when it is set. Decoding picks the variant by its position in VARIANT_NAMES, and db_action_name
 * indexes the same array by action.index(), so its order must match DbAction's alternatives.
 */
#include "db_action_json.hpp"

#include <array>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "payload_json.hpp"

namespace db_client {

namespace {

constexpr std::array<std::string_view, 5> VARIANT_NAMES = {
    "AddConnection",
    "RemoveConnection",
    "RenameConnection",
    "SaveQuery",
    "RemoveQuery",
};

/// Calls visit(name, field) for every field of an action in declared order; encoding, decoding
/// and the debug text all walk the fields through here.
template <class Action, class Visit> void visit_fields(Action& action, Visit&& visit)
{
    using Plain = std::remove_const_t<Action>;
    // Every variant starts with id; RemoveConnection and RemoveQuery carry nothing else.
    visit("id", action.id);
    if constexpr (std::is_same_v<Plain, AddConnection>) {
        visit("name", action.name);
        visit("engine", action.engine);
        visit("host", action.host);
        visit("port", action.port);
        visit("database", action.database);
        visit("user", action.user);
        visit("file_path", action.file_path);
        visit("tls_mode", action.tls_mode);
        visit("tls_ca_file", action.tls_ca_file);
    } else if constexpr (std::is_same_v<Plain, RenameConnection>) {
        visit("name", action.name);
    } else if constexpr (std::is_same_v<Plain, SaveQuery>) {
        visit("name", action.name);
        visit("sql", action.sql);
    }
}

template <class Action> std::expected<DbAction, std::string> decode_variant(TaggedVariant const& variant)
{
    // Two passes over one default-constructed action: the first collects field names and counts
    // optional ones, the second reads each value by its position.
    Action action;
    std::vector<std::string_view> names;
    std::size_t optional_fields = 0;
    visit_fields(action, [&](std::string_view name, auto& value) {
        names.push_back(name);
        // The bool adds 1 for each optional string field.
        optional_fields += std::is_same_v<std::remove_cvref_t<decltype(value)>, std::optional<std::string>>;
    });
    // Optional fields come last, so the array form of an earlier version still reads.
    auto fields = VariantFields::open(*variant.fields, names,
        expected_length_text("DbAction", VARIANT_NAMES[variant.index], names.size() - optional_fields), optional_fields);
    if (!fields)
        return std::unexpected(std::move(fields.error()));
    std::optional<std::string> error;
    std::size_t field = 0;
    visit_fields(action, [&](std::string_view, auto& value) {
        // The index advances before the error check, so positions stay aligned with the names
        // collected above.
        std::size_t const index = field++;
        if (error)
            return;
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::string>) {
            auto text = fields->text(index);
            if (!text)
                error = std::move(text.error());
            else
                value = std::move(*text);
        } else if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
            auto text = fields->optional_text(index);
            if (!text)
                error = std::move(text.error());
            else
                value = std::move(*text);
        } else {
            // Any other field is read as a number no larger than the uint32 maximum, so the cast
            // below keeps its value.
            auto number = fields->number(index, std::numeric_limits<std::uint32_t>::max());
            if (!number)
                error = std::move(number.error());
            else
                value = static_cast<std::uint32_t>(*number);
        }
    });
    // Only the first field error is kept and returned.
    if (error)
        return std::unexpected(std::move(*error));
    return action;
}

} // namespace

std::string_view db_action_name(DbAction const& action)
{
    return VARIANT_NAMES[action.index()];
}

std::string encode_db_action(DbAction const& action)
{
    // ordered_json keeps insertion order, so members come out in declared field order.
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    std::visit(
        [&](auto const& variant) {
            visit_fields(variant, [&](std::string_view name, auto const& value) {
                // An unset optional is left out rather than written as null.
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::optional<std::string>>) {
                    if (value)
                        fields[std::string(name)] = *value;
                } else {
                    fields[std::string(name)] = value;
                }
            });
        },
        action);
    return encode_tagged(db_action_name(action), std::move(fields));
}

std::expected<DbAction, std::string> decode_db_action(std::string_view payload)
{
    return decode_tagged<DbAction>(payload, VARIANT_NAMES, [](TaggedVariant const& variant) {
        switch (variant.index) {
        case 0:
            return decode_variant<AddConnection>(variant);
        case 1:
            return decode_variant<RemoveConnection>(variant);
        case 2:
            return decode_variant<RenameConnection>(variant);
        case 3:
            return decode_variant<SaveQuery>(variant);
        // Index 4, RemoveQuery, the last name, is handled by default.
        default:
            return decode_variant<RemoveQuery>(variant);
        }
    });
}

// Gives e.g. RenameConnection { id: "a", name: "b" }, skipping unset optionals.
std::string describe_db_action(DbAction const& action)
{
    std::string text(db_action_name(action));
    bool first = true;
    std::visit(
        [&](auto const& variant) {
            visit_fields(variant, [&](std::string_view name, auto const& value) {
                using Value = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
                    if (!value)
                        return;
                }
                text += first ? " { " : ", ";
                text += name;
                text += ": ";
                if constexpr (std::is_same_v<Value, std::string>)
                    text += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                else if constexpr (std::is_same_v<Value, std::optional<std::string>>)
                    text += nlohmann::json(*value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                else
                    text += std::to_string(value);
                first = false;
            });
        },
        action);
    // The closing brace is always appended.
    return text + " }";
}

} // namespace db_client
