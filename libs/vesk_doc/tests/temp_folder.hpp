/*
 * TempFolder gives each test a folder of its own under the system temporary directory. The name
 * comes from the running test, an optional suffix and the process id. The folder is emptied when
 * the object is built and removed when it is destroyed. read_bytes and write_bytes read and
 * replace a whole file.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace vesk_doc::testing {

/// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    /// `name` tells apart the folders of one test.
    explicit TempFolder(std::string const& name = "")
    {
        // GoogleTest has no current test outside a test body, so a TempFolder must be created
        // inside one.
        auto const* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string unique = std::string(test->test_suite_name()) + "-" + test->name() + "-" + name;
        // Parameterized test names contain '/', which would otherwise make the folder nested.
        for (char& c : unique)
            if (c == '/')
                c = '_';
        // The process id keeps simultaneous runs of the same test apart.
        m_path = std::filesystem::temp_directory_path() / ("vesk_doc-" + unique + "-" + std::to_string(::getpid()));
        // Clears whatever a crashed earlier run may have left behind.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    // A copy would remove the same folder a second time when it is destroyed.
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path operator/(std::string const& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline std::vector<std::uint8_t> read_bytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty vector.
    return { std::istreambuf_iterator<char>(in), {} };
}

inline void write_bytes(std::filesystem::path const& path, std::vector<std::uint8_t> const& bytes)
{
    // The stream is a temporary, so it is flushed and closed before the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vesk_doc::testing
