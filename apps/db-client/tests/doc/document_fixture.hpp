#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "vesk_doc/document.hpp"

namespace db_client::testing {

/// A raw field of a hand-made entry: any scalar, of any kind, as a collaborator's program (or a
/// damaged one) might have written it.
using RawField = std::pair<std::string_view, vesk_doc::Scalar>;

/// The list under a root key, created when missing.
inline vesk_doc::ObjId root_list(vesk_doc::Document& doc, std::string_view key)
{
    auto value = doc.get(vesk_doc::ROOT, key).value();
    if (value)
        if (auto const* list = vesk_doc::as_object(*value, vesk_doc::ObjKind::List))
            return list->id;
    return doc.put_object(vesk_doc::ROOT, key, vesk_doc::ObjKind::List).value();
}

/// Appends a map entry with exactly these fields to a root list.
inline vesk_doc::ObjId add_raw_entry(
    vesk_doc::Document& doc, std::string_view list_key, std::initializer_list<RawField> fields)
{
    vesk_doc::ObjId list = root_list(doc, list_key);
    vesk_doc::ObjId entry = doc.insert_object(list, doc.length(list).value(), vesk_doc::ObjKind::Map).value();
    for (auto const& [key, value] : fields)
        (void)doc.put(entry, key, value).value();
    return entry;
}

} // namespace db_client::testing
