#pragma once

#include <filesystem>
#include <string>

#include <sys/mount.h>

namespace db_client::testing {

/// A small tmpfs mounted on a folder for one test: a disk that fills up, or that is turned
/// read-only. Mounting needs root, which the test runs have; elsewhere `mounted` is false and
/// the test must fail rather than pass without trying.
class MountedTmpfs {
public:
    MountedTmpfs(std::filesystem::path folder, std::string const& size)
        : m_folder(std::move(folder))
        , m_options("size=" + size)
    {
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, m_options.c_str()) == 0;
    }
    MountedTmpfs(MountedTmpfs const&) = delete;
    MountedTmpfs& operator=(MountedTmpfs const&) = delete;
    ~MountedTmpfs()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }

    bool mounted() const { return m_mounted; }
    /// Remounts the file system read-only, or writable again; false when the kernel refused.
    bool set_read_only(bool read_only)
    {
        unsigned long const flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
        return ::mount("tmpfs", m_folder.c_str(), "tmpfs", flags, m_options.c_str()) == 0;
    }

private:
    std::filesystem::path m_folder;
    std::string m_options;
    bool m_mounted = false;
};

} // namespace db_client::testing
