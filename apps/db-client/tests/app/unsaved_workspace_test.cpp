// A workspace folder that cannot be written: the window says so at once, shows what is there
// without taking edits it could not keep, and saves again once the folder can be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "editor_text.hpp"
#include "mounted_tmpfs.hpp"
#include "temp_folder.hpp"
#include "workspace_fixture.hpp"

namespace db_client::app {
namespace {

using db_client::testing::MountedTmpfs;
using db_client::testing::TempFolder;
using testing::Workspace;

constexpr std::string_view BANNER = "This workspace can't be saved: ";

/// A workspace folder on a small disk of its own, holding one connection and the SQL text
/// "SELECT 'kept'", written by a first copy that has closed since.
class UnsavedWorkspace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_disk.mounted()) << "mounting a small tmpfs needs root: " << std::strerror(errno);
        Workspace first(empty_start(testing::document_in(m_folder)));
        SavedConnection added = new_saved_connection(Engine::Sqlite);
        added.name = "Shop";
        added.file_path = m_elsewhere.file("shop.sqlite");
        first.app().add_connection(added);
        first.app().replace_sql("SELECT 'kept'");
        first.settle();
        ASSERT_FALSE(first.app().document().unsaved);
    }

    /// Another copy's SQL text, as the folder holds it now.
    std::string text_in_folder() { return read_editor_sql(testing::another_copy_in(m_folder).doc); }

    TempFolder m_temp;
    MountedTmpfs m_disk { m_temp.path(), "1m" };
    std::filesystem::path m_folder = m_temp.path() / "workspace";
    /// The database, off the small disk.
    TempFolder m_elsewhere;
};

TEST_F(UnsavedWorkspace, ReadOnlyOpensWithTheBannerAndTakesNoEdits)
{
    ASSERT_TRUE(m_disk.set_read_only(true));
    Workspace second(empty_start(testing::another_copy_in(m_folder)));
    DbClientApp& app = second.app();
    second.settle();
    EXPECT_EQ(app.editor().text(), "SELECT 'kept'") << "what is there is shown";
    std::string const drawn = second.drawn_text();
    EXPECT_NE(drawn.find(std::string(BANNER)), std::string::npos) << drawn;
    ASSERT_TRUE(app.document().unsaved);
    EXPECT_NE(app.document().unsaved->find("Read-only file system"), std::string::npos) << *app.document().unsaved;
    EXPECT_FALSE(app.rects().banner.is_empty());

    second.harness().type("x");
    EXPECT_EQ(app.editor().text(), "SELECT 'kept'") << "nothing taken in that could not be kept";

    // Writable again: the next frame a second later saves, and the banner goes.
    ASSERT_TRUE(m_disk.set_read_only(false));
    second.harness().advance(std::chrono::milliseconds(1100));
    second.settle();
    EXPECT_FALSE(app.document().unsaved);
    EXPECT_EQ(second.drawn_text().find(std::string(BANNER)), std::string::npos);
    app.replace_sql("SELECT 'kept', 'more'");
    second.settle();
    EXPECT_EQ(text_in_folder(), "SELECT 'kept', 'more'");
}

TEST_F(UnsavedWorkspace, AFullDiskStopsTypingUntilWhatWasTypedIsSaved)
{
    Workspace second(empty_start(testing::another_copy_in(m_folder)));
    DbClientApp& app = second.app();
    second.settle();
    ASSERT_FALSE(app.document().unsaved) << "the disk still has room";
    {
        // The rest of the disk taken by another file.
        std::ofstream filler(m_temp.path() / "filler", std::ios::binary);
        std::string const block(4096, 'f');
        while (filler.write(block.data(), block.size()))
            ;
    }
    // More than the page of the log's file that still has room.
    std::string const typed = "SELECT '" + std::string(6000, 't') + "'";
    app.replace_sql(typed);
    second.settle();
    ASSERT_TRUE(app.document().unsaved);
    EXPECT_NE(app.document().unsaved->find("No space left on device"), std::string::npos) << *app.document().unsaved;
    EXPECT_NE(second.drawn_text().find(std::string(BANNER)), std::string::npos);
    EXPECT_EQ(app.editor().text(), typed) << "what was typed stays shown";
    app.replace_sql("SELECT 'lost'");
    EXPECT_EQ(app.editor().text(), typed) << "no more is taken while it cannot be kept";

    std::filesystem::remove(m_temp.path() / "filler");
    second.harness().advance(std::chrono::milliseconds(1100));
    second.settle();
    EXPECT_FALSE(app.document().unsaved);
    EXPECT_EQ(text_in_folder(), typed) << "what was shown is saved once there is room";
}

} // namespace
} // namespace db_client::app
