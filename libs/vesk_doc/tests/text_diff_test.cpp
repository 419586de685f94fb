/*
 * Tests splice_text_diffed, which brings a text object to a target string. The result must equal
 * the target, and an unchanged text must leave no transaction open. Because only the changed part
 * is written, typing that another replica did at the same time survives a merge. Further cases
 * check that reads stay current after later local or merged edits, and that invalid UTF-8 or a
 * non-text object is refused.
 */
#include "vesk_doc/text_diff.hpp"

#include <gtest/gtest.h>

namespace vesk_doc {
namespace {

struct Rewrite {
    char const* name;
    char const* before;
    char const* after;
};

class TextDiff : public ::testing::TestWithParam<Rewrite> { };

TEST_P(TextDiff, HoldsTheNewText)
{
    Document doc;
    ObjId text = doc.put_object(ROOT, "sql", ObjKind::Text).value();
    ASSERT_TRUE(doc.splice_text(text, 0, 0, GetParam().before));
    doc.commit();
    ASSERT_TRUE(splice_text_diffed(doc, text, GetParam().after));
    EXPECT_EQ(doc.text(text).value(), GetParam().after);
    // A transaction stays open only when the text actually changed; the Same case leaves none.
    EXPECT_EQ(doc.has_open_transaction(), std::string_view(GetParam().before) != GetParam().after);
}

// The cases cover empty ends, repeated letters that match in more than one place, multibyte
// characters, and é and ©, whose UTF-8 encodings end in the same byte.
INSTANTIATE_TEST_SUITE_P(Texts, TextDiff,
    ::testing::Values(Rewrite { "Same", "SELECT 1;", "SELECT 1;" }, Rewrite { "FromEmpty", "", "SELECT 1;" },
        Rewrite { "ToEmpty", "SELECT 1;", "" }, Rewrite { "Middle", "SELECT 1 FROM t;", "SELECT 22 FROM t;" },
        Rewrite { "RepeatedLetters", "aaaa", "aaaaaa" }, Rewrite { "Unicode", "SELECT '😀é';", "SELECT '😀ë';" },
        Rewrite { "Everything", "abc", "xyz" },
        Rewrite { "SameLastByteOfDifferentCharacters", "SELECT 'é';", "SELECT '©';" },
        Rewrite { "AccentInALongText", "SELECT 'crème brûlée' FROM desserts;", "SELECT 'crème brulée' FROM desserts;" }),
    [](auto const& info) { return std::string(info.param.name); });

struct TwoReplicas {
    Document a, b;
    ObjId text;
};

/// Both replicas hold "SELECT 1 FROM t"; then a rewrites it as "SELECT 2 FROM t" (uncommitted).
TwoReplicas two_replicas_then_a_rewrite()
{
    TwoReplicas replicas;
    replicas.text = replicas.a.put_object(ROOT, "sql", ObjKind::Text).value();
    EXPECT_TRUE(replicas.a.splice_text(replicas.text, 0, 0, "SELECT 1 FROM t"));
    replicas.a.commit();
    EXPECT_TRUE(replicas.b.merge(replicas.a));
    // Left uncommitted, so each test decides when a's rewrite becomes a change.
    EXPECT_TRUE(splice_text_diffed(replicas.a, replicas.text, "SELECT 2 FROM t"));
    return replicas;
}

TEST(TextDiffMerge, OnlyTheDifferenceIsWrittenSoConcurrentTypingSurvives)
{
    auto [a, b, text] = two_replicas_then_a_rewrite();
    a.commit();
    // Position 15 is the end of "SELECT 1 FROM t". The merge keeps this insertion because a
    // replaced only the 1.
    ASSERT_TRUE(b.splice_text(text, 15, 0, " WHERE x"));
    b.commit();
    ASSERT_TRUE(a.merge(b));
    EXPECT_EQ(a.text(text).value(), "SELECT 2 FROM t WHERE x");
}

// A read after a diffed splice is answered without walking the text; every later edit, local or
// received, must show in the next read.
TEST(TextDiffMerge, ReadsShowEveryEditMadeAfterIt)
{
    auto [a, b, text] = two_replicas_then_a_rewrite();
    EXPECT_EQ(a.text(text).value(), "SELECT 2 FROM t");
    // Removes "SELECT " from the front of a's text.
    ASSERT_TRUE(a.splice_text(text, 0, 7, ""));
    EXPECT_EQ(a.text(text).value(), "2 FROM t");
    a.commit();

    ASSERT_TRUE(b.splice_text(text, 15, 0, ";"));
    b.commit();
    ASSERT_TRUE(a.merge(b));
    EXPECT_EQ(a.text(text).value(), "2 FROM t;");
    // In b's text "SELECT 1 FROM t;", index 14 is the final t.
    ASSERT_TRUE(b.splice_text(text, 14, 1, ""));
    b.commit();
    ASSERT_TRUE(a.merge(b));
    EXPECT_EQ(a.text(text).value(), "2 FROM ;");
}

TEST(TextDiffMerge, RefusesInvalidText)
{
    Document doc;
    ObjId text = doc.put_object(ROOT, "sql", ObjKind::Text).value();
    // A lead byte followed by a byte that is not a continuation byte is not valid UTF-8.
    EXPECT_EQ(splice_text_diffed(doc, text, "\xC3(").error().kind, ErrorKind::InvalidText);
    // ROOT is a map, not a text, so it is refused.
    EXPECT_EQ(splice_text_diffed(doc, ROOT, "x").error().kind, ErrorKind::WrongKind);
}

} // namespace
} // namespace vesk_doc
