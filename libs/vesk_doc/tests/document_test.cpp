#include "vesk_doc/document.hpp"

#include <gtest/gtest.h>

namespace vesk_doc {
namespace {

TEST(Document, Smoke)
{
    Document doc;
    auto text = doc.put_object(ROOT, "t", ObjKind::Text);
    ASSERT_TRUE(text);
    ASSERT_TRUE(doc.splice_text(*text, 0, 0, "hello"));
    ASSERT_TRUE(doc.splice_text(*text, 5, 0, " world"));
    ASSERT_TRUE(doc.splice_text(*text, 0, 1, "H"));
    EXPECT_EQ(doc.text(*text).value(), "Hello world");
    doc.commit();
    Document other;
    ASSERT_TRUE(other.merge(doc));
    EXPECT_EQ(other.heads(), doc.heads());
}

} // namespace
} // namespace vesk_doc
