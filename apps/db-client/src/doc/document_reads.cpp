/*
 * Reads the saved connections and saved queries out of a shared document, and finds list entries
 * by their string id. for_each_live_entry walks a root list, skips removed entries and keeps only
 * the first live entry of each id. read_connections turns those entries into SavedConnection
 * values through connection_from, and read_saved_queries turns them into SavedQuery values.
 * entry_id decides the id: the stored UUID or, for a connection without one, a name-based UUID
 * that entry_uuid builds from the entry's object id. The two find functions match the raw "id"
 * string instead and count removed entries too.
 */
#include "document_reads.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "document_fields.hpp"
#include "document_keys.hpp"
#include "vesk_doc/sha256.hpp"

namespace db_client {

namespace {

/// A name-based UUID (version 8, from SHA-256) of an entry's document object. Every replica
/// names the object alike, so the id stays put across reads, replicas and restarts.
Uuid entry_uuid(vesk_doc::ObjId const& entry)
{
    // The name joins the object's counter and its actor's bytes in hex, so counter 5 gives
    // "db_client.entry:5@" followed by the hex; two objects with different ids get different
    // names.
    std::string name = "db_client.entry:" + std::to_string(entry.counter) + "@" + vesk_doc::to_hex(entry.actor.bytes);
    auto digest = vesk_doc::sha256({ reinterpret_cast<std::uint8_t const*>(name.data()), name.size() });
    Uuid id;
    std::copy_n(digest.begin(), id.bytes.size(), id.bytes.begin());
    // Sets the version nibble to 8, and the next line sets the variant's top two bits to 10, as
    // the UUID standard lays out for ids built from a custom hash.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x80);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

std::optional<Uuid> uuid_under(vesk_doc::Document const& doc, vesk_doc::ObjId entry)
{
    // A missing, non-string or unparsable id reads as absent.
    auto text = string_under(doc, entry, keys::ID);
    return text ? Uuid::parse(*text) : std::nullopt;
}

Engine engine_from_key(std::string_view key)
{
    if (key == engine_key(Engine::Sqlite))
        return Engine::Sqlite;
    if (key == engine_key(Engine::Mysql))
        return Engine::Mysql;
    // Any other key, the empty one included, reads as Postgres.
    return Engine::Postgres;
}

/// The low 16 bits of an integer port, unchecked (70000 reads as 4464); 0 for anything else.
std::uint16_t port_under(vesk_doc::Document const& doc, vesk_doc::ObjId entry)
{
    auto scalar = scalar_under(doc, entry, keys::PORT);
    if (!scalar)
        return 0;
    if (auto const* number = std::get_if<std::int64_t>(&*scalar))
        return static_cast<std::uint16_t>(*number);
    if (auto const* number = std::get_if<std::uint64_t>(&*scalar))
        return static_cast<std::uint16_t>(*number);
    return 0;
}

SavedConnection connection_from(vesk_doc::Document const& doc, vesk_doc::ObjId entry)
{
    auto text = [&](std::string_view key) { return string_under(doc, entry, key).value_or(std::string {}); };
    SavedConnection connection;
    connection.id = entry_id(doc, keys::CONNECTIONS, entry).value_or(Uuid {});
    connection.engine = engine_from_key(text(keys::ENGINE));
    connection.name = text(keys::NAME);
    connection.host = text(keys::HOST);
    connection.database = text(keys::DATABASE);
    connection.user = text(keys::USER);
    connection.file_path = text(keys::FILE_PATH);
    connection.port = port_under(doc, entry);
    connection.is_sample = is_true_under(doc, entry, keys::IS_SAMPLE);
    // An unknown mode (from a later version) reads as not chosen.
    if (auto mode = string_under(doc, entry, keys::TLS_MODE))
        connection.tls_mode = tls_mode_by_key(*mode);
    connection.tls_ca_file = text(keys::TLS_CA_FILE);
    return connection;
}

/// Calls visit with the entry and its id for each entry of a root list that is a map not marked
/// removed, has an id, and is the first live one with that id.
template <class Visit> void for_each_live_entry(vesk_doc::Document const& doc, std::string_view list_key, Visit&& visit)
{
    auto list = object_under(doc, vesk_doc::ROOT, list_key, vesk_doc::ObjKind::List);
    if (!list)
        return;
    // An id is claimed only by a live entry, so an entry marked removed never hides a later live
    // one with the same id.
    std::unordered_set<Uuid, UuidHash> seen;
    std::size_t length = doc.length(*list).value_or(0);
    for (std::size_t index = 0; index < length; ++index) {
        auto entry = map_at(doc, *list, index);
        // Entries that are not maps are skipped, as are removed ones.
        if (!entry || is_true_under(doc, *entry, keys::REMOVED))
            continue;
        // A saved query without a valid id yields nothing here and is dropped, while entry_id
        // always gives a connection an id.
        if (auto id = entry_id(doc, list_key, *entry); id && seen.insert(*id).second)
            visit(*entry, *id);
    }
}

} // namespace

std::vector<SavedConnection> read_connections(vesk_doc::Document const& doc)
{
    std::vector<SavedConnection> connections;
    for_each_live_entry(doc, keys::CONNECTIONS,
        [&](vesk_doc::ObjId entry, Uuid const&) { connections.push_back(connection_from(doc, entry)); });
    return connections;
}

std::vector<SavedQuery> read_saved_queries(vesk_doc::Document const& doc)
{
    std::vector<SavedQuery> queries;
    for_each_live_entry(doc, keys::SAVED_QUERIES, [&](vesk_doc::ObjId entry, Uuid const& id) {
        queries.push_back({ id, string_under(doc, entry, keys::NAME).value_or(std::string {}),
            string_under(doc, entry, keys::SQL).value_or(std::string {}) });
    });
    return queries;
}

std::optional<Uuid> entry_id(vesk_doc::Document const& doc, std::string_view list_key, vesk_doc::ObjId entry)
{
    auto id = uuid_under(doc, entry);
    // Only the connections list falls back to the derived id; for every other list key, an entry
    // without a valid id stays without one.
    if (!id && list_key == keys::CONNECTIONS)
        return entry_uuid(entry);
    return id;
}

std::vector<vesk_doc::ObjId> find_entries_by_id(vesk_doc::Document const& doc, vesk_doc::ObjId list, std::string_view id)
{
    std::vector<vesk_doc::ObjId> entries;
    std::size_t length = doc.length(list).value_or(0);
    for (std::size_t index = 0; index < length; ++index) {
        auto entry = map_at(doc, list, index);
        // An entry whose "id" is missing or not a string compares unequal and is left out.
        if (entry && string_under(doc, *entry, keys::ID) == id)
            entries.push_back(*entry);
    }
    return entries;
}

std::optional<std::size_t> find_entry_by_id(vesk_doc::Document const& doc, vesk_doc::ObjId list, std::string_view id)
{
    std::size_t length = doc.length(list).value_or(0);
    for (std::size_t index = 0; index < length; ++index) {
        auto entry = map_at(doc, list, index);
        if (entry && string_under(doc, *entry, keys::ID) == id)
            return index;
    }
    return std::nullopt;
}

} // namespace db_client
