/*
 * Renders a whole document as one string by walking from ROOT, so tests can compare two documents'
 * content with a single equality. Maps print each key returned by keys() and then its value, lists
 * print their elements in index order, and texts print in single quotes. Scalars carry a type
 * mark, so an int64 7 prints as "i7" and a uint64 7 as "u7". Every entry is followed by a comma,
 * so an empty map gives "{}" and a one-item list holding true gives "[true,]".
 */
#include "doc_dump.hpp"

#include <variant>

namespace vesk_doc::testing {

namespace {

// Declared ahead because dump_object and dump_value call each other, one recursion level for each
// nested object.
void dump_value(Document const& doc, Value const& value, std::string& out);

void dump_object(Document const& doc, ObjId id, std::string& out)
{
    switch (doc.kind(id).value()) {
    case ObjKind::Map: {
        out += "{";
        auto keys = doc.keys(id).value();
        for (auto const& key : keys) {
            out += key + ":";
            // The outer value() unwraps the result and the inner one unwraps the optional; a key
            // just listed by keys() is expected to hold a value.
            dump_value(doc, doc.get(id, key).value().value(), out);
            out += ",";
        }
        out += "}";
        return;
    }
    case ObjKind::List:
        out += "[";
        for (std::size_t index = 0; index < doc.length(id).value(); ++index) {
            dump_value(doc, doc.get_at(id, index).value(), out);
            out += ",";
        }
        out += "]";
        return;
    case ObjKind::Text:
        out += "'" + doc.text(id).value() + "'";
        return;
    }
}

void dump_value(Document const& doc, Value const& value, std::string& out)
{
    if (auto const* object = std::get_if<ObjectRef>(&value)) {
        dump_object(doc, object->id, out);
        return;
    }
    auto const& scalar = std::get<Scalar>(value);
    if (auto const* text = std::get_if<std::string>(&scalar))
        out += "\"" + *text + "\"";
    else if (auto const* number = std::get_if<std::int64_t>(&scalar))
        out += "i" + std::to_string(*number);
    else if (auto const* number = std::get_if<std::uint64_t>(&scalar))
        out += "u" + std::to_string(*number);
    else
        out += std::get<bool>(scalar) ? "true" : "false";
}

} // namespace

std::string dump(Document const& doc)
{
    std::string out;
    dump_object(doc, ROOT, out);
    return out;
}

} // namespace vesk_doc::testing
