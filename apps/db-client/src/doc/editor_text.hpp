#pragma once

#include <string>
#include <string_view>

#include "vesk_doc/document.hpp"

namespace db_client {

/// The text object at ROOT."editor"."sql": the layout's own (see document_layout.hpp), or, where
/// something else is found, a map and a text created in its place. Creation cannot fail on a
/// live document; if it did, the program stops.
vesk_doc::ObjId ensure_editor_text(vesk_doc::Document& doc);

/// The shared SQL text, or "" when the editor map or its text is missing or of another kind.
/// Never writes.
std::string read_editor_sql(vesk_doc::Document const& doc);

/// Makes the shared SQL text equal to sql by splicing only the part that differs, so that what
/// collaborators type elsewhere in the text survives.
void write_editor_sql(vesk_doc::Document& doc, std::string_view sql);

} // namespace db_client
