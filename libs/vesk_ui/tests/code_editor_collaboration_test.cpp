// Two editors bound to replicas of one shared text, editing at once and merging, as two
// collaborators do; and the diffed splice that replaces a shared text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vesk_doc/document.hpp"
#include "vesk_ui/code_editor.hpp"
#include "vesk_ui/doc/text_diff.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui {
namespace {

using editing::Selection;

/// One collaborator: a replica of the document and an editor bound to its text in a window.
struct Collaborator {
    explicit Collaborator(vesk_doc::ObjId text_id)
        : text(text_id)
    {
        auto made = std::make_unique<CodeEditor>("sql-editor");
        editor = made.get();
        harness.emplace(std::move(made), Size { 600, 200 });
        harness->click({ 300, 100 }); // focus
        sync();
    }

    /// What the program does every frame: bind and pull.
    void sync()
    {
        editor->bind_text(document, text);
        editor->pull(document);
        harness->run_until_idle();
    }

    /// The text from the caret on.
    std::string at_caret() const { return editor->text().substr(editor->selection().head); }

    vesk_doc::Document document;
    vesk_doc::ObjId text;
    CodeEditor* editor = nullptr;
    std::optional<testing::Harness> harness;
};

/// Commits both replicas and gives each the other's changes.
void exchange(Collaborator& a, Collaborator& b)
{
    a.document.commit();
    b.document.commit();
    ASSERT_TRUE(a.document.merge(b.document));
    ASSERT_TRUE(b.document.merge(a.document));
}

class Collaboration : public ::testing::Test {
protected:
    Collaboration()
    {
        vesk_doc::Document origin;
        auto const text = origin.put_object(vesk_doc::ROOT, "sql", vesk_doc::ObjKind::Text);
        EXPECT_TRUE(text);
        EXPECT_TRUE(origin.splice_text(*text, 0, 0, "SELECT name FROM tracks WHERE id = 1;"));
        origin.commit();
        for (auto* replica : { &alice, &bob }) {
            replica->emplace(*text);
            EXPECT_TRUE((*replica)->document.merge(origin));
            (*replica)->sync();
        }
    }

    std::optional<Collaborator> alice;
    std::optional<Collaborator> bob;
};

TEST_F(Collaboration, ConcurrentEditsMergeAndEachCaretKeepsItsCharacter)
{
    Collaborator& a = *alice;
    Collaborator& b = *bob;
    ASSERT_EQ(a.editor->text(), "SELECT name FROM tracks WHERE id = 1;");

    // Both type in the middle, each before the other's caret or after it.
    a.editor->set_selection(Selection::caret(7));
    a.harness->type("t.");
    b.editor->set_selection(Selection::caret(30));
    b.harness->type("t.");
    EXPECT_TRUE(a.editor->needs_commit());
    exchange(a, b);
    a.sync();
    b.sync();
    EXPECT_EQ(a.editor->text(), "SELECT t.name FROM tracks WHERE t.id = 1;");
    EXPECT_EQ(b.editor->text(), a.editor->text());
    EXPECT_THAT(a.at_caret(), ::testing::StartsWith("name FROM"));
    EXPECT_THAT(b.at_caret(), ::testing::StartsWith("id = 1"));
    EXPECT_FALSE(a.editor->needs_commit());

    // Bob deletes a stretch holding Alice's caret while Alice types at it.
    b.editor->set_selection({ 7, 19 }); // "t.name FROM "
    b.harness->key(Key::Delete);
    a.harness->type("_x");
    exchange(a, b);
    a.sync();
    b.sync();
    EXPECT_EQ(a.editor->text(), "SELECT _xtracks WHERE t.id = 1;");
    EXPECT_EQ(b.editor->text(), a.editor->text());
    EXPECT_EQ(a.at_caret(), "tracks WHERE t.id = 1;"); // its character went: the next one that stayed
    EXPECT_EQ(b.at_caret(), "tracks WHERE t.id = 1;"); // still on its character, after Alice's text

    // Undo takes back only one's own edits, and the others see it.
    a.harness->key('z', { .control = true });
    EXPECT_EQ(a.editor->text(), "SELECT tracks WHERE t.id = 1;");
    a.harness->key('z', { .control = true }); // "t." went with Bob's deletion: nothing to undo
    EXPECT_EQ(a.editor->text(), "SELECT tracks WHERE t.id = 1;");
    exchange(a, b);
    b.sync();
    EXPECT_EQ(b.editor->text(), "SELECT tracks WHERE t.id = 1;");
}

TEST_F(Collaboration, ASelectionKeepsToItsCharactersAndItsDirection)
{
    Collaborator& a = *alice;
    Collaborator& b = *bob;
    a.editor->set_selection({ 23, 17 }); // "tracks", selected from its end
    b.editor->set_selection({ 7, 11 });  // "name"
    b.harness->type("title");
    b.editor->set_selection(Selection::caret(18)); // before "tracks", where Alice's selection starts
    b.harness->type("m.");
    exchange(a, b);
    a.sync();
    ASSERT_EQ(a.editor->text(), "SELECT title FROM m.tracks WHERE id = 1;");
    EXPECT_EQ(a.editor->session().selected_text(), "tracks");
    EXPECT_GT(a.editor->selection().anchor, a.editor->selection().head);
}

TEST_F(Collaboration, AnEditAfterAMergeLandsWhereTheUserSawIt)
{
    Collaborator& a = *alice;
    Collaborator& b = *bob;
    b.editor->set_selection(Selection::caret(0));
    b.harness->type("-- report");
    b.harness->key(Key::Enter);
    exchange(a, b); // Alice's document moved, but her editor has not pulled yet
    a.editor->set_selection(Selection::caret(a.editor->text().size()));
    a.harness->type(" -- done");
    a.sync();
    EXPECT_EQ(a.editor->text(), "-- report\nSELECT name FROM tracks WHERE id = 1; -- done");
    EXPECT_EQ(a.document.text(a.text).value(), a.editor->text());
}

TEST_F(Collaboration, ReplacingTheSharedTextSplicesOnlyTheDifference)
{
    Collaborator& a = *alice;
    Collaborator& b = *bob;
    b.editor->set_selection(Selection::caret(b.editor->text().size() - 1));
    b.harness->type(" AND kind = 2");
    ASSERT_TRUE(doc::splice_text_diffed(a.document, a.text, "SELECT title FROM tracks WHERE id = 1;"));
    a.sync();
    EXPECT_EQ(a.editor->text(), "SELECT title FROM tracks WHERE id = 1;");
    exchange(a, b);
    a.sync();
    b.sync();
    EXPECT_EQ(a.editor->text(), "SELECT title FROM tracks WHERE id = 1 AND kind = 2;");
    EXPECT_EQ(b.editor->text(), a.editor->text());

    auto const refused = doc::splice_text_diffed(a.document, a.text, "SELECT '\xC3(';");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, vesk_doc::ErrorKind::InvalidText);
    EXPECT_EQ(a.document.text(a.text).value(), a.editor->text());
}

} // namespace
} // namespace vesk_ui
