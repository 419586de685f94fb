/*
 * Wraps the document's getters so each read yields an optional: object_under and map_at give
 * object ids, and string_under and is_true_under build on scalar_under.
 */
#include "document_fields.hpp"

namespace db_client {

std::optional<vesk_doc::ObjId> object_under(
    vesk_doc::Document const& doc, vesk_doc::ObjId map, std::string_view key, vesk_doc::ObjKind kind)
{
    auto value = doc.get(map, key);
    // The outer check is the lookup's failure, the inner one a key that holds nothing.
    if (!value || !*value)
        return std::nullopt;
    auto const* object = vesk_doc::as_object(**value, kind);
    if (!object)
        return std::nullopt;
    return object->id;
}

std::optional<vesk_doc::ObjId> map_at(vesk_doc::Document const& doc, vesk_doc::ObjId list, std::size_t index)
{
    auto value = doc.get_at(list, index);
    if (!value)
        return std::nullopt;
    auto const* object = vesk_doc::as_object(*value, vesk_doc::ObjKind::Map);
    if (!object)
        return std::nullopt;
    return object->id;
}

std::optional<vesk_doc::Scalar> scalar_under(vesk_doc::Document const& doc, vesk_doc::ObjId map, std::string_view key)
{
    auto value = doc.get(map, key);
    if (!value || !*value)
        return std::nullopt;
    auto const* scalar = vesk_doc::as_scalar(**value);
    if (!scalar)
        return std::nullopt;
    return *scalar;
}

std::optional<std::string> string_under(vesk_doc::Document const& doc, vesk_doc::ObjId map, std::string_view key)
{
    auto scalar = scalar_under(doc, map, key);
    // A scalar of another type, such as a number or a boolean, reads as nothing.
    auto const* text = scalar ? std::get_if<std::string>(&*scalar) : nullptr;
    if (!text)
        return std::nullopt;
    return *text;
}

bool is_true_under(vesk_doc::Document const& doc, vesk_doc::ObjId map, std::string_view key)
{
    // An empty optional never equals a scalar, so a missing or failed read gives false.
    return scalar_under(doc, map, key) == vesk_doc::Scalar(true);
}

} // namespace db_client
