#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace db_client {

/// Parses a whole payload: one JSON value, only white space after it, and no object that names
/// a member twice (the reader would otherwise keep one of them silently).
[[nodiscard]] std::expected<nlohmann::json, std::string> parse_payload(std::string_view text);

/// The compact text of an externally tagged value: {"<variant>":<fields>}, without white space.
/// A byte that is not UTF-8 is written as U+FFFD, so encoding never fails.
std::string encode_tagged(std::string_view variant, nlohmann::ordered_json fields);

/// The expected-length text of a variant, e.g. "struct variant DbAction::SaveQuery with 3 elements".
std::string expected_length_text(std::string_view type, std::string_view variant, std::size_t field_count);

/// One variant of an externally tagged payload: {"Name":{fields}} or {"Name":[fields]}.
struct TaggedVariant {
    std::size_t index = 0;
    nlohmann::json const* fields = nullptr;
};

/// Finds which of `names` the payload's single member names.
[[nodiscard]] std::expected<TaggedVariant, std::string> open_variant(nlohmann::json const& payload,
    std::span<std::string_view const> names);

/// Parses a whole payload, finds which of `names` it tags, and hands that variant to
/// `decode_fields`, whose value or error is the answer.
template<class T, class DecodeFields>
[[nodiscard]] std::expected<T, std::string> decode_tagged(std::string_view payload,
    std::span<std::string_view const> names, DecodeFields&& decode_fields)
{
    auto value = parse_payload(payload);
    if (!value)
        return std::unexpected(std::move(value.error()));
    auto variant = open_variant(*value, names);
    if (!variant)
        return std::unexpected(std::move(variant.error()));
    return decode_fields(*variant);
}

/// Reads the fields of one variant, given as an object (any order, unknown members skipped) or
/// as an array in field order.
class VariantFields {
public:
    /// `description` is the expected-length text, e.g. "struct variant DbAction::SaveQuery with 3 elements".
    /// The last `optional_fields` names may be missing from the array form too.
    [[nodiscard]] static std::expected<VariantFields, std::string> open(nlohmann::json const& fields,
        std::span<std::string_view const> field_names, std::string_view description, std::size_t optional_fields = 0);

    [[nodiscard]] std::expected<std::string, std::string> text(std::size_t field) const;
    /// A non-negative integer written without fraction or exponent, at most `maximum`.
    [[nodiscard]] std::expected<std::uint64_t, std::string> number(std::size_t field, std::uint64_t maximum) const;
    /// A text that may be missing or null.
    [[nodiscard]] std::expected<std::optional<std::string>, std::string> optional_text(std::size_t field) const;

private:
    VariantFields(nlohmann::json const& fields, std::span<std::string_view const> field_names);
    nlohmann::json const* value(std::size_t field) const;

    nlohmann::json const* m_fields;
    std::span<std::string_view const> m_names;
};

} // namespace db_client
