/*
 * Exercises the workspace folder store. Copies of the app that open one folder each append to a
 * log of their own, publish their commits, and merge the other logs when a FolderWatch reports a
 * change. Each test points XDG_DATA_HOME at its own temporary folder. The tests then check merging
 * of concurrent edits, recovery from a torn last record, reporting of unreadable log files, import
 * of an older single document file, and how the workspace and data folders are chosen. Writes go
 * through put, commit and publish; reads come in through receive.
 */
#include "vesk_ui/persist.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "vesk_doc/document_file.hpp"
#include "vesk_ui/folder_watch.hpp"

namespace vesk_ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns the whole file as bytes. A missing file gives an empty vector, because a stream that
// failed to open yields no characters.
Bytes read_bytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

void write_bytes(std::filesystem::path const& path, Bytes const& bytes)
{
    // Truncates first, so shorter content replaces the file instead of overwriting only its start.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

vesk_doc::Scalar text(char const* value) { return vesk_doc::Scalar { std::string(value) }; }

/// The string under a root key, or "" when there is none.
std::string read_text(vesk_doc::Document const& doc, std::string_view key)
{
    // A missing key, an empty value, a non-scalar or a non-string scalar all give "", so a test
    // can compare with "" to mean absent.
    auto const value = doc.get(vesk_doc::ROOT, key);
    if (!value || !*value)
        return "";
    auto const* scalar = std::get_if<vesk_doc::Scalar>(&**value);
    auto const* string = scalar ? std::get_if<std::string>(scalar) : nullptr;
    return string ? *string : "";
}

// gtest's ASSERT returns only from this helper, so a failure here is recorded, but the calling
// test carries on.
void put_and_publish(persist::OpenedWorkspace& opened, std::string_view key, char const* value)
{
    ASSERT_TRUE(opened.document.put(vesk_doc::ROOT, key, text(value)));
    opened.document.commit();
    ASSERT_TRUE(opened.folder.publish(opened.document));
}

class PersistTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: ctest runs the tests of this file in parallel processes.
        m_folder = std::filesystem::path(testing::TempDir()) / "persist_test"
            / testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left, which would otherwise be opened as logs.
        std::filesystem::remove_all(m_folder);
        setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
        // HOME is saved because one test overwrites it. If HOME was unset, TearDown sets it to an
        // empty string rather than unsetting it.
        if (char const* home = std::getenv("HOME"))
            m_home = home;
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        setenv("HOME", m_home.c_str(), 1);
    }

    persist::OpenedWorkspace open_workspace()
    {
        // Each call opens the same folder anew, so two calls act like two running copies.
        auto opened = persist::open(m_folder / "workspace");
        // EXPECT rather than ASSERT, since gtest's ASSERT works only in functions returning void.
        EXPECT_TRUE(opened) << opened.error().message;
        return std::move(*opened);
    }

    std::filesystem::path m_folder;
    std::string m_home;
};

TEST_F(PersistTest, CopiesOnOneFolderSeeEachOthersChangesWhenTheWatchSaysSo)
{
    auto a = open_workspace();
    auto b = open_workspace();
    // Each watch is given its own copy's log so that it can leave that copy's own appends aside.
    ASSERT_NE(a.folder.own_log(), b.folder.own_log()) << "each copy writes a log of its own";
    persist::FolderWatch watch_a(a.folder.folder(), a.folder.own_log());
    persist::FolderWatch watch_b(b.folder.folder(), b.folder.own_log());

    put_and_publish(a, "from_a", "hello");
    EXPECT_FALSE(watch_a.changed()) << "a copy's own writes wake nobody";
    // Traced: the first take_changes returns true once for what b found on opening. After a's
    // publish, changed reports it once but leaves it pending, and take_changes then hands it out
    // once more.
    EXPECT_TRUE(watch_b.take_changes()) << "what was found on opening is merged at the first frame";
    EXPECT_FALSE(watch_b.take_changes());
    EXPECT_TRUE(watch_b.changed());
    EXPECT_FALSE(watch_b.changed()) << "a change is told once";
    EXPECT_TRUE(watch_b.take_changes());
    EXPECT_FALSE(watch_b.take_changes());
    // receive merges a's single publish and reports 1.
    EXPECT_EQ(b.folder.receive(b.document).value(), 1u);
    EXPECT_EQ(read_text(b.document, "from_a"), "hello");

    // Concurrent writes merge; both copies end with the same document.
    put_and_publish(a, "key", "a");
    put_and_publish(b, "key", "b");
    ASSERT_TRUE(a.folder.receive(a.document));
    ASSERT_TRUE(b.folder.receive(b.document));
    EXPECT_EQ(a.document.heads(), b.document.heads());
    EXPECT_EQ(read_text(a.document, "key"), read_text(b.document, "key"));

    // A copy opened later, after the others are gone, holds everything.
    auto const heads = a.document.heads();
    { auto drop_a = std::move(a); auto drop_b = std::move(b); }
    auto later = open_workspace();
    EXPECT_EQ(later.document.heads(), heads);
}

TEST_F(PersistTest, ATornLastRecordIsIgnoredAndTheRestKept)
{
    std::filesystem::path log;
    {
        auto crashed = open_workspace();
        put_and_publish(crashed, "kept", "yes");
        put_and_publish(crashed, "torn", "half written");
        log = crashed.folder.own_log();
    }
    // A crash in the middle of the last append.
    Bytes bytes = read_bytes(log);
    // Cutting 5 bytes leaves the last record incomplete, as a crash in mid-append would.
    bytes.resize(bytes.size() - 5);
    write_bytes(log, bytes);

    auto reopened = open_workspace();
    EXPECT_TRUE(reopened.folder.receive(reopened.document)) << "a torn tail is not damage";
    EXPECT_EQ(read_text(reopened.document, "kept"), "yes");
    EXPECT_EQ(read_text(reopened.document, "torn"), "");
    // The reopened copy reuses the crashed copy's log and cuts it back to the last whole record,
    // so the file ends shorter than the damaged one.
    EXPECT_EQ(reopened.folder.own_log(), log) << "the next start takes its log over";
    EXPECT_LT(read_bytes(log).size(), bytes.size()) << "and cuts the torn write off";
}

struct ForeignCase {
    std::string_view name;
    Bytes bytes;
    std::string_view message;
};

class ForeignFile : public PersistTest, public testing::WithParamInterface<ForeignCase> { };

TEST_P(ForeignFile, IsReportedOnceAndLeftUntouched)
{
    auto const& c = GetParam();
    {
        auto first = open_workspace();
        put_and_publish(first, "kept", "yes");
    }
    // Thirty-two characters plus .log looks like a copy's log name, so the folder scan takes it
    // in.
    auto const foreign = m_folder / "workspace" / (std::string(32, 'e') + ".log");
    write_bytes(foreign, c.bytes);

    auto opened = open_workspace();
    EXPECT_EQ(read_text(opened.document, "kept"), "yes") << "the good logs are still read";
    // The bad file does not stop opening. Only the first receive fails, with NotADocument and a
    // message naming the path and the reason; later receives skip the file.
    auto const reported = opened.folder.receive(opened.document);
    ASSERT_FALSE(reported);
    EXPECT_EQ(reported.error().kind, vesk_doc::ErrorKind::NotADocument);
    EXPECT_NE(reported.error().message.find(foreign.string()), std::string::npos) << reported.error().message;
    EXPECT_NE(reported.error().message.find(c.message), std::string::npos) << reported.error().message;
    EXPECT_TRUE(opened.folder.receive(opened.document)) << "reported once, then passed over";
    put_and_publish(opened, "after", "yes");
    // Publishing afterwards never rewrites the foreign file.
    EXPECT_EQ(read_bytes(foreign), c.bytes);
}

// Two foreign files: plain text, and a header that the expected message reads as a newer format.
// Each case carries the reason fragment the report must contain.
INSTANTIATE_TEST_SUITE_P(PersistTest, ForeignFile,
    testing::Values(ForeignCase { "not_a_document", { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd' },
                        "not a document file" },
        ForeignCase { "a_later_format", { 0x89, 'V', 'D', 'O', 'C', 0x0D, 0x0A, 0x1A, 2, 0, 0, 0, 0 },
            "a document of format 2, which this version (format 1) cannot read" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(PersistTest, TheEarlierSingleFileIsMergedAndLeftAsItWas)
{
    // The earlier single-file form sits inside the workspace folder under this name.
    auto const earlier = m_folder / "workspace" / "workspace.vdoc";
    std::filesystem::create_directories(earlier.parent_path());
    {
        auto old = vesk_doc::DocumentFile::open(earlier);
        ASSERT_TRUE(old) << old.error().message;
        ASSERT_TRUE(old->document.put(vesk_doc::ROOT, "greeting", text("hello")));
        old->document.commit();
        ASSERT_TRUE(old->file.save(old->document));
    }
    Bytes const before = read_bytes(earlier);

    std::filesystem::path log;
    {
        auto opened = open_workspace();
        EXPECT_TRUE(opened.problems.empty());
        EXPECT_EQ(read_text(opened.document, "greeting"), "hello");
        log = opened.folder.own_log();
    }
    // Merging only reads the old file, so its bytes are unchanged.
    EXPECT_EQ(read_bytes(earlier), before);
    // The changes are in the folder's logs now, so the old file is no longer needed for them.
    std::filesystem::rename(earlier, m_folder / "set-aside.vdoc");
    auto again = open_workspace();
    EXPECT_EQ(read_text(again.document, "greeting"), "hello");

    // An earlier file that cannot be read is named, not merged, and left as it is.
    write_bytes(earlier, { 'j', 'u', 'n', 'k', '!', '!', '!', '!', '!', '!' });
    // An unreadable earlier file does not fail opening: it yields exactly one problem naming the
    // file.
    auto with_junk = persist::open(m_folder / "workspace");
    ASSERT_TRUE(with_junk) << with_junk.error().message;
    ASSERT_EQ(with_junk->problems.size(), 1u);
    EXPECT_NE(with_junk->problems[0].find("workspace.vdoc was not merged: not a document file"), std::string::npos)
        << with_junk->problems[0];
    EXPECT_EQ(read_bytes(earlier), (Bytes { 'j', 'u', 'n', 'k', '!', '!', '!', '!', '!', '!' }));
}

TEST_F(PersistTest, TheWorkspaceFolderComesFromTheCommandLineThenTheEnvironment)
{
    std::filesystem::path const absolute = m_folder / "chosen";
    // Order of choice: the command-line path first, then the environment string. Empty values
    // count as absent and fall back to data_directory, which here is m_folder/app. A relative path
    // is resolved against the current directory.
    EXPECT_EQ(persist::workspace_directory("app", absolute, std::string("/elsewhere")), absolute);
    EXPECT_EQ(persist::workspace_directory("app", std::nullopt, absolute.string()), absolute);
    EXPECT_EQ(persist::workspace_directory("app", std::filesystem::path(), std::string()), m_folder / "app");
    EXPECT_EQ(persist::workspace_directory("app", std::filesystem::path("rel"), std::nullopt),
        std::filesystem::current_path() / "rel");
}

TEST_F(PersistTest, DataDirectoryFollowsTheBaseDirectoryRules)
{
    EXPECT_EQ(persist::data_directory("app"), m_folder / "app");
    // Under the XDG base directory rules a relative XDG_DATA_HOME is ignored, so the folder falls
    // back to HOME/.local/share.
    setenv("XDG_DATA_HOME", "relative/path", 1);
    setenv("HOME", m_folder.c_str(), 1);
    EXPECT_EQ(persist::data_directory("app"), m_folder / ".local" / "share" / "app");
}

} // namespace
} // namespace vesk_ui
