/*
 * Gives access to the shared SQL editor text kept at ROOT."editor"."sql". read_editor_sql only
 * looks at it. write_editor_sql first makes sure the map and the text exist through
 * ensure_editor_text, then splices in only the difference. A failed creation ends the program
 * through stop.
 */
#include "editor_text.hpp"

#include <cstdio>
#include <cstdlib>

#include "document_fields.hpp"
#include "document_keys.hpp"
#include "document_layout.hpp"
#include "vesk_doc/text_diff.hpp"

namespace db_client {

namespace {

[[noreturn]] void stop(char const* message)
{
    std::fprintf(stderr, "%s\n", message);
    // Once the message is written, abort ends the process at once, so the caller never gets a
    // missing object back.
    std::abort();
}

} // namespace

vesk_doc::ObjId ensure_editor_text(vesk_doc::Document& doc)
{
    // Runs before the lookups, so the objects the layout places are found instead of being put
    // anew.
    apply_layout(doc);
    auto editor = object_under(doc, vesk_doc::ROOT, keys::EDITOR, vesk_doc::ObjKind::Map);
    if (!editor) {
        // Putting a map at the key replaces whatever of another kind was there; the same holds for
        // the text below.
        auto created = doc.put_object(vesk_doc::ROOT, keys::EDITOR, vesk_doc::ObjKind::Map);
        if (!created)
            stop("put_object editor on root never fails");
        editor = *created;
    }
    if (auto sql = object_under(doc, *editor, keys::SQL, vesk_doc::ObjKind::Text))
        return *sql;
    auto created = doc.put_object(*editor, keys::SQL, vesk_doc::ObjKind::Text);
    if (!created)
        stop("put_object sql text never fails");
    return *created;
}

std::string read_editor_sql(vesk_doc::Document const& doc)
{
    auto editor = object_under(doc, vesk_doc::ROOT, keys::EDITOR, vesk_doc::ObjKind::Map);
    auto sql = editor ? object_under(doc, *editor, keys::SQL, vesk_doc::ObjKind::Text) : std::nullopt;
    if (!sql)
        return {};
    return doc.text(*sql).value_or(std::string {});
}

void write_editor_sql(vesk_doc::Document& doc, std::string_view sql)
{
    // The text is ensured first, so a write to a document without an editor creates the editor.
    vesk_doc::ObjId text = ensure_editor_text(doc);
    (void)vesk_doc::splice_text_diffed(doc, text, sql);
}

} // namespace db_client
