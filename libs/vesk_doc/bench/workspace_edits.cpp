/*
 * Generates a change history for a workspace document by simulating two users at two replicas. A
 * shared layout is created first and copied to the second replica. Each step then picks a writer,
 * makes either a SQL editor edit or an entry edit, and commits; every 64 steps the replicas
 * exchange their missing changes both ways. The loop counts the main document's changes plus those
 * the other replica has not yet sent, and a final send brings those over. Any refused operation
 * aborts the process.
 */
#include "workspace_edits.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "vesk_doc/text_diff.hpp"

namespace vesk_doc::bench {

namespace {

using namespace std::string_literals;

// ASCII only, so that byte offsets into the text are character positions.
constexpr std::string_view TYPED_SQL = "SELECT o.id, o.placed_at, c.name FROM orders o JOIN customers c ON c.id = "
                                       "o.customer_id WHERE o.total > 100 ORDER BY o.placed_at DESC LIMIT 50;\n";
constexpr std::string_view PASTED_WORDS[] = { "orders", "customer_id", "GROUP BY c.name", "COUNT(*)", "LEFT JOIN" };

[[noreturn]] void stop(Error const& error)
{
    std::fprintf(stderr, "doc_bench: a workspace edit was refused: %s\n", error.message.c_str());
    std::abort();
}

template <class T> T checked(std::expected<T, Error> result)
{
    if (!result)
        stop(result.error());
    return std::move(*result);
}

void checked(std::expected<void, Error> result)
{
    if (!result)
        stop(result.error());
}

struct Layout {
    ObjId sql;
    ObjId connections;
    ObjId saved_queries;
};

Layout create_layout(Document& doc)
{
    ObjId editor = checked(doc.put_object(ROOT, "editor", ObjKind::Map));
    Layout layout { checked(doc.put_object(editor, "sql", ObjKind::Text)),
        checked(doc.put_object(ROOT, "connections", ObjKind::List)),
        checked(doc.put_object(ROOT, "saved_queries", ObjKind::List)) };
    doc.commit();
    return layout;
}

/// The user at one replica: where the cursor is and how far they typed through TYPED_SQL.
struct Writer {
    Document* doc;
    std::size_t cursor = 0;
    std::size_t typed = 0;
};

/// One keystroke, backspace or paste over a selection, written the way the editor writes: the
/// whole new text, of which only the difference is spliced in.
void edit_sql(Writer& writer, ObjId sql, std::mt19937& random)
{
    std::string text = checked(writer.doc->text(sql));
    writer.cursor = std::min(writer.cursor, text.size()); // the other user may have deleted here
    // The roll picks the edit. Under 3 the cursor moves at random and then types; 3 to 9 is a
    // backspace and 10 to 13 a paste over a selection; anything else types a key. A backspace at
    // position 0 or a paste into empty text falls through to typing.
    unsigned roll = random() % 100;
    if (roll < 3) // a click elsewhere, then typing there
        writer.cursor = random() % (text.size() + 1);
    if (roll >= 3 && roll < 10 && writer.cursor > 0) {
        text.erase(--writer.cursor, 1);
    } else if (roll >= 10 && roll < 14 && !text.empty()) {
        std::size_t from = random() % text.size();
        // The selection is 1 to 10 characters, cut short at the end of the text, e.g. from 95 in a
        // 100-character text it covers at most 5.
        std::size_t selected = std::min<std::size_t>(1 + random() % 10, text.size() - from);
        std::string_view word = PASTED_WORDS[random() % std::size(PASTED_WORDS)];
        text.replace(from, selected, word);
        writer.cursor = from + word.size();
    } else {
        // Keystrokes type TYPED_SQL in order and wrap around, wherever the cursor is.
        text.insert(writer.cursor++, 1, TYPED_SQL[writer.typed++ % TYPED_SQL.size()]);
    }
    checked(splice_text_diffed(*writer.doc, sql, text));
}

ObjId entry_at(Document const& doc, ObjId list, std::size_t index)
{
    return std::get<ObjectRef>(checked(doc.get_at(list, index))).id;
}

std::string entry_id(std::size_t serial)
{
    char id[40];
    // The serial fills the last field as 12 hex digits, e.g. serial 255 ends in 0000000000ff, so
    // each step gives a distinct id.
    std::snprintf(id, sizeof id, "6f1c2a4e-0b7d-4c3e-9a51-%012zx", serial);
    return id;
}

void put_fields(Document& doc, ObjId entry, std::initializer_list<std::pair<std::string_view, Scalar>> fields)
{
    for (auto const& [key, value] : fields)
        checked(doc.put(entry, key, value));
}

/// Adds, renames or removes a saved connection, or saves the editor's query.
void edit_entries(Writer& writer, Layout const& layout, std::mt19937& random, std::size_t serial)
{
    Document& doc = *writer.doc;
    std::size_t connections = checked(doc.length(layout.connections));
    // Adds a connection, renames one, marks one removed, or saves the query; while no connection
    // exists, one is always added.
    unsigned roll = random() % 4;
    std::string name = "analytics " + std::to_string(serial);
    if (roll == 0 || connections == 0) {
        // Inserting at the current length appends at the end.
        ObjId entry = checked(doc.insert_object(layout.connections, connections, ObjKind::Map));
        put_fields(doc, entry,
            { { "id", entry_id(serial) }, { "name", name }, { "engine", "PostgreSQL"s }, { "host", "db.internal"s },
                { "port", std::int64_t(5432) }, { "database", "analytics"s }, { "user", "report"s },
                { "file_path", ""s }, { "removed", false } });
    } else if (roll == 1) {
        put_fields(doc, entry_at(doc, layout.connections, random() % connections), { { "name", name } });
    } else if (roll == 2) {
        put_fields(doc, entry_at(doc, layout.connections, random() % connections), { { "removed", true } });
    } else {
        std::size_t queries = checked(doc.length(layout.saved_queries));
        ObjId entry = checked(doc.insert_object(layout.saved_queries, queries, ObjKind::Map));
        // The saved query copies the editor's current SQL text as a scalar.
        put_fields(doc, entry,
            { { "id", entry_id(serial) }, { "name", name }, { "sql", checked(doc.text(layout.sql)) },
                { "removed", false } });
    }
}

/// Applies the changes of `from` that `to` lacks, as the sync exchange would send them.
void send_missing(Document const& from, Document& to)
{
    // The receiver's heads are read once, before anything is applied.
    auto heads = to.heads();
    for (std::size_t index : from.changes_missing_from(heads))
        checked(to.apply_change(from.encoded_change(index)));
}

} // namespace

void make_workspace_edits(Document& doc, std::size_t changes, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Layout layout = create_layout(doc);
    Document other;
    // other receives the layout commit before any edit, so the layout's ids name the same objects
    // on both replicas.
    send_missing(doc, other);
    Writer writers[] = { { &doc }, { &other } };
    std::size_t unsent = 0; // changes of the other replica that doc lacks
    // step starts at 1, so the first exchange comes after 64 steps and entry serials start at 1.
    for (std::size_t step = 1; doc.change_count() + unsent < changes; ++step) {
        bool by_other = random() % 4 == 0;
        // The bool indexes writers, choosing the other replica about one time in four.
        Writer& writer = writers[by_other];
        if (random() % 100 < 4)
            edit_entries(writer, layout, random, step);
        else
            edit_sql(writer, layout.sql, random);
        // Only a commit that reports a change is counted; an edit that left nothing to commit adds
        // no change.
        if (writer.doc->commit() && by_other)
            ++unsent;
        if (step % 64 == 0) {
            // Both directions run, so each replica then holds both histories and nothing is left
            // unsent.
            send_missing(doc, other);
            send_missing(other, doc);
            unsent = 0;
        }
    }
    // Brings over the other replica's remaining unsent changes; the main document's last changes
    // are not sent back.
    send_missing(other, doc);
}

} // namespace vesk_doc::bench
