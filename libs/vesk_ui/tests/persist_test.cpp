#include "vesk_ui/persist.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vesk_ui {
namespace {

class PersistTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: ctest runs the tests of this file in parallel processes.
        m_folder = std::filesystem::path(testing::TempDir()) / "persist_test"
            / testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_folder);
        setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
        if (char const* home = std::getenv("HOME"))
            m_home = home;
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        setenv("HOME", m_home.c_str(), 1);
    }

    std::filesystem::path m_folder;
    std::string m_home;
};

TEST_F(PersistTest, ReopensWhatWasSaved)
{
    {
        auto opened = persist::open("so.vesk.test");
        ASSERT_TRUE(opened) << opened.error().message;
        ASSERT_TRUE(opened->document.put(vesk_doc::ROOT, "greeting", vesk_doc::Scalar { std::string("hello") }));
        opened->document.commit();
        ASSERT_TRUE(opened->file.save(opened->document));
        // The file is locked while open: a second opener is refused, not given a copy.
        EXPECT_FALSE(persist::open("so.vesk.test"));
    }
    EXPECT_TRUE(std::filesystem::exists(m_folder / "so.vesk.test" / "workspace.vdoc"));
    auto reopened = persist::open("so.vesk.test");
    ASSERT_TRUE(reopened) << reopened.error().message;
    auto const value = reopened->document.get(vesk_doc::ROOT, "greeting");
    ASSERT_TRUE(value && *value);
    EXPECT_EQ(**value, vesk_doc::Value { vesk_doc::Scalar { std::string("hello") } });
}

TEST_F(PersistTest, DataDirectoryFollowsTheBaseDirectoryRules)
{
    EXPECT_EQ(persist::data_directory("app"), m_folder / "app");
    setenv("XDG_DATA_HOME", "relative/path", 1);
    setenv("HOME", m_folder.c_str(), 1);
    EXPECT_EQ(persist::data_directory("app"), m_folder / ".local" / "share" / "app");
}

} // namespace
} // namespace vesk_ui
