#include "apply_db_action.hpp"

#include <initializer_list>
#include <utility>

#include "document_fields.hpp"
#include "document_layout.hpp"
#include "document_keys.hpp"
#include "document_reads.hpp"

namespace db_client {

namespace {

using Field = std::pair<std::string_view, vesk_doc::Scalar>;

/// The list under a root key, replacing whatever else is there by a new empty list.
std::expected<vesk_doc::ObjId, vesk_doc::Error> ensure_list(vesk_doc::Document& doc, std::string_view key)
{
    apply_layout(doc);
    if (auto list = object_under(doc, vesk_doc::ROOT, key, vesk_doc::ObjKind::List))
        return *list;
    return doc.put_object(vesk_doc::ROOT, key, vesk_doc::ObjKind::List);
}

/// The entries with the id in a root list: one, but copies that merged rival lists at once may
/// each have added one, and every edit goes to all of them.
std::vector<vesk_doc::ObjId> find_entries(vesk_doc::Document const& doc, std::string_view list_key, std::string_view id)
{
    auto list = object_under(doc, vesk_doc::ROOT, list_key, vesk_doc::ObjKind::List);
    return list ? find_entries_by_id(doc, *list, id) : std::vector<vesk_doc::ObjId> {};
}

/// Writes each field whose current value is not already that scalar; failures are passed over.
void update_entry(vesk_doc::Document& doc, vesk_doc::ObjId entry, std::initializer_list<Field> fields)
{
    for (auto const& [key, value] : fields)
        if (scalar_under(doc, entry, key) != value)
            (void)doc.put(entry, key, value);
}

/// Appends a new entry and writes every field in order; the first failure ends the action.
std::expected<void, vesk_doc::Error> append_entry(
    vesk_doc::Document& doc, vesk_doc::ObjId list, std::initializer_list<Field> fields)
{
    auto length = doc.length(list);
    if (!length)
        return std::unexpected(length.error());
    auto entry = doc.insert_object(list, *length, vesk_doc::ObjKind::Map);
    if (!entry)
        return std::unexpected(entry.error());
    for (auto const& [key, value] : fields) {
        auto written = doc.put(*entry, key, value);
        if (!written)
            return written;
    }
    return {};
}

/// Updates the entry with the id, if there is one; never fails.
std::expected<void, vesk_doc::Error> update_existing(
    vesk_doc::Document& doc, std::string_view list_key, std::string_view id, std::initializer_list<Field> fields)
{
    for (vesk_doc::ObjId entry : find_entries(doc, list_key, id))
        update_entry(doc, entry, fields);
    return {};
}

/// Revives the entry with the id in a root list (creating the list where there is none), or
/// appends a new entry when no entry has the id.
std::expected<void, vesk_doc::Error> add_or_revive(vesk_doc::Document& doc, std::string_view list_key,
    std::string_view id, std::initializer_list<Field> revived, std::initializer_list<Field> added)
{
    auto list = ensure_list(doc, list_key);
    if (!list)
        return std::unexpected(list.error());
    auto entries = find_entries_by_id(doc, *list, id);
    for (vesk_doc::ObjId entry : entries)
        update_entry(doc, entry, revived);
    if (!entries.empty())
        return {};
    return append_entry(doc, *list, added);
}

std::expected<void, vesk_doc::Error> apply(AddConnection const& add, vesk_doc::Document& doc)
{
    // A known id is revived as it was: its other fields stay untouched.
    bool const known = !find_entries(doc, keys::CONNECTIONS, add.id).empty();
    auto added = add_or_revive(doc, keys::CONNECTIONS, add.id, { { keys::REMOVED, false } },
        { { keys::ID, add.id }, { keys::NAME, add.name }, { keys::ENGINE, add.engine }, { keys::HOST, add.host },
            { keys::PORT, std::int64_t(add.port) }, { keys::DATABASE, add.database }, { keys::USER, add.user },
            { keys::FILE_PATH, add.file_path }, { keys::REMOVED, false } });
    if (!added || known)
        return added;
    // The security keys exist only where chosen, so entries without them read as before.
    for (auto const& [key, value] : { std::pair { keys::TLS_MODE, &add.tls_mode }, std::pair { keys::TLS_CA_FILE, &add.tls_ca_file } })
        if (*value)
            for (vesk_doc::ObjId entry : find_entries(doc, keys::CONNECTIONS, add.id))
                if (auto written = doc.put(entry, key, vesk_doc::Scalar(**value)); !written)
                    return written;
    return {};
}

std::expected<void, vesk_doc::Error> apply(SaveQuery const& save, vesk_doc::Document& doc)
{
    return add_or_revive(doc, keys::SAVED_QUERIES, save.id,
        { { keys::REMOVED, false }, { keys::NAME, save.name }, { keys::SQL, save.sql } },
        { { keys::ID, save.id }, { keys::NAME, save.name }, { keys::SQL, save.sql }, { keys::REMOVED, false } });
}

std::expected<void, vesk_doc::Error> apply(RenameConnection const& rename, vesk_doc::Document& doc)
{
    return update_existing(doc, keys::CONNECTIONS, rename.id, { { keys::NAME, rename.name } });
}

std::expected<void, vesk_doc::Error> apply(RemoveConnection const& remove, vesk_doc::Document& doc)
{
    return update_existing(doc, keys::CONNECTIONS, remove.id, { { keys::REMOVED, true } });
}

std::expected<void, vesk_doc::Error> apply(RemoveQuery const& remove, vesk_doc::Document& doc)
{
    return update_existing(doc, keys::SAVED_QUERIES, remove.id, { { keys::REMOVED, true } });
}

} // namespace

std::expected<void, vesk_doc::Error> apply_db_action(DbAction const& action, vesk_doc::Document& doc)
{
    return std::visit([&](auto const& variant) { return apply(variant, doc); }, action);
}

} // namespace db_client
