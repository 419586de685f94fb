// The primary selection on a real X server (run under Xvfb).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui {
namespace {

QString primary_selection() { return QGuiApplication::clipboard()->text(QClipboard::Selection); }

struct Blank : Widget {
    std::string_view type_name() const override { return "Blank"; }
};

TEST(PrimarySelection, WidgetsReachTheServersSelection)
{
    testing::Harness harness(std::make_unique<Blank>(), { 100, 100 });
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection()) << "this test needs an X server";
    Context context(harness.host());
    context.set_primary_selection("SELECT 1");
    EXPECT_EQ(primary_selection(), "SELECT 1");
    QGuiApplication::clipboard()->setText("from elsewhere", QClipboard::Selection);
    EXPECT_EQ(context.primary_selection_text(), "from elsewhere");
    EXPECT_EQ(context.clipboard_text(), ""); // the clipboard is another thing
}

} // namespace
} // namespace vesk_ui
