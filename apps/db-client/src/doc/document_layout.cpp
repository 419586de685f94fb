#include "document_layout.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document_fields.hpp"
#include "document_keys.hpp"
#include "document_reads.hpp"
#include "vesk_doc/change.hpp"
#include "vesk_doc/sha256.hpp"

namespace db_client {

namespace {

using vesk_doc::ObjId;
using vesk_doc::ObjKind;

/// The first change, spelled out: its bytes, hence its hash, must never change, or documents
/// would hold two of it (or refuse one as a fork). Actor all zeros, sequence 1, op 1, no deps.
std::vector<std::uint8_t> const& layout_change()
{
    static std::vector<std::uint8_t> const bytes = [] {
        using vesk_doc::OpId;
        using vesk_doc::Put;
        vesk_doc::Change change;
        change.seq = 1;
        change.start_op = 1;
        OpId const root {};
        OpId const editor { 1, 0 };
        change.ops = {
            Put { root, std::string(keys::EDITOR), {}, ObjKind::Map },
            Put { editor, std::string(keys::SQL), {}, ObjKind::Text },
            Put { root, std::string(keys::CONNECTIONS), {}, ObjKind::List },
            Put { root, std::string(keys::SAVED_QUERIES), {}, ObjKind::List },
        };
        return vesk_doc::encode_change(change);
    }();
    return bytes;
}

/// Every object of a kind under a key, the shown one last.
std::vector<ObjId> objects_under_all(vesk_doc::Document const& doc, ObjId map, std::string_view key, ObjKind kind)
{
    std::vector<ObjId> objects;
    for (auto const& value : doc.get_all(map, key).value_or(std::vector<vesk_doc::Value> {}))
        if (auto const* object = vesk_doc::as_object(value, kind))
            objects.push_back(object->id);
    return objects;
}

/// The mark under the root that a rival text was appended to the shown one.
std::string merged_mark(ObjId text)
{
    return "merged_text:" + std::to_string(text.counter) + "@" + vesk_doc::to_hex(text.actor.bytes);
}

/// The change that copies a rival text's content into the shown text and marks the rival
/// merged. Every copy that sees the same two texts makes it byte for byte alike, so copies
/// merging at the same moment add the content once: its actor is named after what it writes,
/// it depends only on the change that created the shown text, and it numbers its operations
/// from just after that text's id. The content goes after the text's start; it lands at the end
/// or, rarely, the beginning, so it is set apart by a line break on both sides.
std::optional<std::vector<std::uint8_t>> merge_change(
    vesk_doc::Document const& doc, ObjId rival, ObjId shown, std::string const& content)
{
    auto created = doc.change_creating(shown);
    if (!created)
        return std::nullopt;
    using vesk_doc::OpId;
    std::string const mark = merged_mark(rival);
    std::string const name = "db_client.merged_text\n" + mark + "\n" + merged_mark(shown) + "\n" + content;
    auto digest = vesk_doc::sha256({ reinterpret_cast<std::uint8_t const*>(name.data()), name.size() });
    vesk_doc::Change change;
    std::copy_n(digest.begin(), change.actor.bytes.size(), change.actor.bytes.begin());
    change.seq = 1;
    change.start_op = shown.counter + 1;
    change.deps = { *created };
    change.other_actors = { shown.actor };
    change.ops = {
        vesk_doc::InsertText { OpId { shown.counter, 1 }, OpId {}, "\n" + content + "\n" },
        vesk_doc::Put { OpId {}, mark, {}, vesk_doc::Scalar(true) },
    };
    return vesk_doc::encode_change(change);
}

bool merge_text(vesk_doc::Document& doc, ObjId rival, ObjId shown)
{
    if (scalar_under(doc, vesk_doc::ROOT, merged_mark(rival)))
        return false;
    std::string const content = doc.text(rival).value_or(std::string {});
    // An empty rival is left unmarked: what is typed into it later still arrives.
    if (content.empty())
        return false;
    auto change = merge_change(doc, rival, shown, content);
    return change && doc.apply_change(*change);
}

bool merge_texts(vesk_doc::Document& doc)
{
    auto editor = object_under(doc, vesk_doc::ROOT, keys::EDITOR, ObjKind::Map);
    auto shown = editor ? object_under(doc, *editor, keys::SQL, ObjKind::Text) : std::nullopt;
    if (!shown)
        return false;
    bool wrote = false;
    for (ObjId map : objects_under_all(doc, vesk_doc::ROOT, keys::EDITOR, ObjKind::Map))
        for (ObjId text : objects_under_all(doc, map, keys::SQL, ObjKind::Text))
            if (text != *shown)
                wrote = merge_text(doc, text, *shown) || wrote;
    return wrote;
}

/// Copies an entry to the end of the shown list under the id it is read with.
bool copy_entry(vesk_doc::Document& doc, ObjId entry, std::string const& id, ObjId shown)
{
    auto copy = doc.insert_object(shown, doc.length(shown).value_or(0), ObjKind::Map);
    if (!copy)
        return false;
    for (auto const& key : doc.keys(entry).value_or(std::vector<std::string> {}))
        if (auto value = scalar_under(doc, entry, key); value && key != keys::ID)
            (void)doc.put(*copy, key, std::move(*value));
    (void)doc.put(*copy, keys::ID, id);
    return true;
}

bool merge_list(vesk_doc::Document& doc, std::string_view list_key)
{
    auto shown = object_under(doc, vesk_doc::ROOT, list_key, ObjKind::List);
    if (!shown)
        return false;
    bool wrote = false;
    for (ObjId rival : objects_under_all(doc, vesk_doc::ROOT, list_key, ObjKind::List)) {
        if (rival == *shown)
            continue;
        std::size_t const length = doc.length(rival).value_or(0);
        for (std::size_t index = 0; index < length; ++index) {
            auto entry = map_at(doc, rival, index);
            auto id = entry ? entry_id(doc, list_key, *entry) : std::nullopt;
            // An entry the shown list already has (by id) was copied before, or made twice.
            if (id && !find_entry_by_id(doc, *shown, id->to_text()))
                wrote = copy_entry(doc, *entry, id->to_text(), *shown) || wrote;
        }
    }
    return wrote;
}

} // namespace

void apply_layout(vesk_doc::Document& doc)
{
    auto const& bytes = layout_change();
    // Refused only where a document holds a forged change of the same actor; the objects are
    // then made where they are missing, as earlier versions did.
    if (!doc.has_change(vesk_doc::change_hash(bytes)))
        (void)doc.apply_change(bytes);
}

bool merge_layout_rivals(vesk_doc::Document& doc)
{
    bool wrote = merge_texts(doc);
    wrote = merge_list(doc, keys::CONNECTIONS) || wrote;
    wrote = merge_list(doc, keys::SAVED_QUERIES) || wrote;
    return wrote;
}

} // namespace db_client
