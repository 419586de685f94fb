/*
 * Reads and writes externally tagged JSON payloads of the form {"Variant":fields}. `parse_payload`
 * runs a SAX parse through StrictBuilder, which assembles the same value as the library while
 * rejecting repeated member names. `open_variant` then matches the single member's name against a
 * fixed list. VariantFields reads that member's fields by name from an object or by position from
 * an array. Error texts name the offending field, variant or type.
 */
#include "payload_json.hpp"

#include <set>
#include <vector>

namespace db_client {

namespace {

using nlohmann::json;

/// Builds the value like the library's own reader, but refuses a member named twice.
class StrictBuilder : public nlohmann::json_sax<json> {
public:
    // Holds the whole value only after a successful sax_parse.
    json result;
    // Set by the first failure, after which the parse stops.
    std::string error;

    bool null() override { return add(json(nullptr)); }
    bool boolean(bool value) override { return add(json(value)); }
    bool number_integer(number_integer_t value) override { return add(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(json(value)); }
    bool number_float(number_float_t value, string_t const&) override { return add(json(value)); }
    bool string(string_t& value) override { return add(json(std::move(value))); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }

    // Each open object gets its own set of seen names, so the same name may appear in two
    // different objects.
    bool start_object(std::size_t) override
    {
        bool const added = add(json::object());
        m_keys.emplace_back();
        return added;
    }
    bool key(string_t& name) override
    {
        // A repeated name within one object aborts the parse: {"a":1,"a":2} fails with "duplicate
        // field `a`".
        if (!m_keys.back().insert(name).second)
            return fail("duplicate field `" + name + "`");
        m_pending_key = std::move(name);
        return true;
    }
    bool end_object() override
    {
        // Both stacks are popped together because start_object pushed onto both.
        m_keys.pop_back();
        m_stack.pop_back();
        return true;
    }
    // Arrays push no key set because `key()` is only called inside objects.
    bool start_array(std::size_t) override { return add(json::array()); }
    bool end_array() override
    {
        m_stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& problem) override
    {
        return fail(problem.what());
    }

private:
    bool fail(std::string text)
    {
        error = std::move(text);
        return false;
    }

    // Places the value at the root, at the end of the open array, or under the pending key of the
    // open object. A container is then pushed, so the following values go inside it until its end
    // event pops it.
    bool add(json value)
    {
        bool const is_container = value.is_object() || value.is_array();
        json* slot = nullptr;
        if (m_stack.empty()) {
            result = std::move(value);
            slot = &result;
        } else if (m_stack.back()->is_array()) {
            m_stack.back()->push_back(std::move(value));
            slot = &m_stack.back()->back();
        } else {
            // The pending key was recorded by `key()`, which the parser calls just before each
            // member's value.
            slot = &(*m_stack.back())[m_pending_key];
            *slot = std::move(value);
        }
        if (is_container)
            m_stack.push_back(slot);
        return true;
    }

    std::vector<json*> m_stack;
    std::vector<std::set<std::string>> m_keys;
    std::string m_pending_key;
};

std::string names_list(std::span<std::string_view const> names)
{
    std::string list;
    for (auto name : names)
        list += (list.empty() ? "`" : ", `") + std::string(name) + "`";
    return list;
}

char const* type_name(json const& value)
{
    return value.type_name();
}

} // namespace

std::string encode_tagged(std::string_view variant, nlohmann::ordered_json fields)
{
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value[std::string(variant)] = std::move(fields);
    // Writes compact output and keeps non-ASCII text as UTF-8. Invalid UTF-8 bytes are replaced
    // instead of throwing.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string expected_length_text(std::string_view type, std::string_view variant, std::size_t field_count)
{
    // ("T", "V", 1) gives "struct variant T::V with 1 element"; any other count uses "elements".
    return "struct variant " + std::string(type) + "::" + std::string(variant) + " with " + std::to_string(field_count)
        + (field_count == 1 ? " element" : " elements");
}

std::expected<json, std::string> parse_payload(std::string_view text)
{
    StrictBuilder builder;
    // The final true makes sax_parse require the end of input after the value, so trailing text is
    // a parse error.
    bool const parsed = json::sax_parse(text, &builder, json::input_format_t::json, true);
    if (!parsed)
        return std::unexpected(builder.error.empty() ? std::string("invalid JSON") : builder.error);
    return std::move(builder.result);
}

std::expected<TaggedVariant, std::string> open_variant(json const& payload, std::span<std::string_view const> names)
{
    auto find_name = [&](std::string const& name) -> std::optional<std::size_t> {
        for (std::size_t index = 0; index < names.size(); ++index)
            if (names[index] == name)
                return index;
        return std::nullopt;
    };
    if (payload.is_string()) {
        // A bare string naming a known variant is reported as the wrong shape rather than as an
        // unknown variant.
        if (find_name(payload.get<std::string>()))
            return std::unexpected("invalid type: unit variant, expected a struct variant");
        return std::unexpected("unknown variant `" + payload.get<std::string>() + "`, expected one of " + names_list(names));
    }
    // Objects with zero or several members are rejected here, as is any value that is neither a
    // string nor an object.
    if (!payload.is_object() || payload.size() != 1)
        return std::unexpected(std::string("expected an object with exactly one member naming a variant"));
    auto const member = payload.begin();
    auto const index = find_name(member.key());
    if (!index)
        return std::unexpected("unknown variant `" + member.key() + "`, expected one of " + names_list(names));
    // The fields pointer aims into payload, so the TaggedVariant is usable only while payload
    // lives.
    return TaggedVariant { *index, &member.value() };
}

VariantFields::VariantFields(json const& fields, std::span<std::string_view const> field_names)
    : m_fields(&fields)
    , m_names(field_names)
{
}

std::expected<VariantFields, std::string> VariantFields::open(json const& fields,
    std::span<std::string_view const> field_names, std::string_view description, std::size_t optional_fields)
{
    if (fields.is_array()) {
        // With three names and one optional field, arrays of two or three elements pass. One
        // element fails as invalid length, and four fail as trailing elements.
        if (fields.size() < field_names.size() - optional_fields)
            return std::unexpected("invalid length " + std::to_string(fields.size()) + ", expected " + std::string(description));
        if (fields.size() > field_names.size())
            return std::unexpected("trailing elements: " + std::to_string(fields.size()) + " given, expected "
                + std::string(description));
    } else if (!fields.is_object()) {
        return std::unexpected(std::string("invalid type: ") + type_name(fields) + ", expected " + std::string(description));
    }
    return VariantFields(fields, field_names);
}

json const* VariantFields::value(std::size_t field) const
{
    // Array fields are read by position, so a short array reports later fields as missing. Objects
    // are looked up by name, and extra members are ignored.
    if (m_fields->is_array())
        return field < m_fields->size() ? &(*m_fields)[field] : nullptr;
    auto found = m_fields->find(std::string(m_names[field]));
    return found == m_fields->end() ? nullptr : &*found;
}

std::expected<std::string, std::string> VariantFields::text(std::size_t field) const
{
    json const* found = value(field);
    if (!found)
        return std::unexpected("missing field `" + std::string(m_names[field]) + "`");
    if (!found->is_string())
        return std::unexpected("invalid type for `" + std::string(m_names[field]) + "`: " + type_name(*found) + ", expected a string");
    return found->get<std::string>();
}

std::expected<std::uint64_t, std::string> VariantFields::number(std::size_t field, std::uint64_t maximum) const
{
    json const* found = value(field);
    std::string const name(m_names[field]);
    if (!found)
        return std::unexpected("missing field `" + name + "`");
    // The library stores non-negative integers as unsigned and negative ones as signed. So -1 gets
    // the negative-number message, while 1.5 or "1" gets the type message.
    if (!found->is_number_unsigned()) {
        if (found->is_number_integer())
            return std::unexpected("invalid value for `" + name + "`: a negative number, expected an unsigned integer");
        return std::unexpected("invalid type for `" + name + "`: " + type_name(*found) + ", expected an unsigned integer");
    }
    auto const number = found->get<std::uint64_t>();
    // With maximum 10, a value of 11 fails with "11 is above 10".
    if (number > maximum)
        return std::unexpected("invalid value for `" + name + "`: " + std::to_string(number) + " is above "
            + std::to_string(maximum));
    return number;
}

std::expected<std::optional<std::string>, std::string> VariantFields::optional_text(std::size_t field) const
{
    json const* found = value(field);
    // Missing and null both read as no value.
    if (!found || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        return std::unexpected("invalid type for `" + std::string(m_names[field]) + "`: " + type_name(*found) + ", expected a string or null");
    return found->get<std::string>();
}

} // namespace db_client
