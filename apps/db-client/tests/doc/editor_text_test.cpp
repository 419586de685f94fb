/*
 * Tests the editor text helpers. read_editor_sql reads without writing, and ensure_editor_text
 * leaves an editor map holding a sql text whatever shape it found. write_editor_sql writes only
 * the changed part, so concurrent edits elsewhere in the text still merge.
 */
#include "editor_text.hpp"

#include <gtest/gtest.h>

namespace db_client {
namespace {

using vesk_doc::Document;
using vesk_doc::ObjKind;
using vesk_doc::ROOT;

struct EditorCase {
    char const* name;
    void (*setup)(Document&);
};

class EnsureEditorText : public ::testing::TestWithParam<EditorCase> { };

TEST_P(EnsureEditorText, LeavesAMapHoldingAText)
{
    Document doc;
    GetParam().setup(doc);
    doc.commit();
    // No setup leaves a readable sql text under the editor map, so reading gives an empty string.
    EXPECT_EQ(read_editor_sql(doc), "");
    EXPECT_FALSE(doc.has_open_transaction()) << "reading never writes";

    // Whatever was found in the wrong place, whether a text, a string or a list, is replaced by a
    // map whose sql key holds a new empty text.
    vesk_doc::ObjId text = ensure_editor_text(doc);
    auto editor = doc.get(ROOT, "editor").value().value();
    ASSERT_TRUE(vesk_doc::as_object(editor, ObjKind::Map));
    EXPECT_EQ(doc.get(std::get<vesk_doc::ObjectRef>(editor).id, "sql").value(),
        vesk_doc::Value(vesk_doc::ObjectRef { text, ObjKind::Text }));
    EXPECT_EQ(doc.text(text).value(), "");

    doc.commit();
    EXPECT_EQ(ensure_editor_text(doc), text) << "found, not created again";
    EXPECT_FALSE(doc.has_open_transaction());
}

INSTANTIATE_TEST_SUITE_P(DocumentStates, EnsureEditorText,
    ::testing::Values(EditorCase { "Empty", [](Document&) {} },
        EditorCase { "EditorIsAText", [](Document& doc) { (void)doc.put_object(ROOT, "editor", ObjKind::Text); } },
        EditorCase { "EditorIsAString", [](Document& doc) { (void)doc.put(ROOT, "editor", std::string("SELECT 1")); } },
        EditorCase { "SqlIsAString",
            [](Document& doc) {
                (void)doc.put(doc.put_object(ROOT, "editor", ObjKind::Map).value(), "sql", std::string("SELECT 1"));
            } },
        EditorCase { "SqlIsAList",
            [](Document& doc) {
                (void)doc.put_object(doc.put_object(ROOT, "editor", ObjKind::Map).value(), "sql", ObjKind::List);
            } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(EditorSql, WritesOnlyTheDifference)
{
    Document mine, theirs;
    write_editor_sql(mine, "SELECT 1 FROM t");
    mine.commit();
    ASSERT_TRUE(theirs.merge(mine));
    EXPECT_EQ(read_editor_sql(theirs), "SELECT 1 FROM t");

    // Only the 1 becomes 2, so the insertion made on theirs at offset 15, the end of SELECT 1 FROM
    // t, survives the merge.
    write_editor_sql(mine, "SELECT 2 FROM t");
    mine.commit();
    auto text = ensure_editor_text(theirs);
    ASSERT_TRUE(theirs.splice_text(text, 15, 0, " WHERE x"));
    theirs.commit();
    ASSERT_TRUE(mine.merge(theirs));
    EXPECT_EQ(read_editor_sql(mine), "SELECT 2 FROM t WHERE x");

    write_editor_sql(mine, "SELECT 2 FROM t WHERE x");
    EXPECT_FALSE(mine.has_open_transaction()) << "an equal text writes nothing";
}

} // namespace
} // namespace db_client
