#include "export_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>
#include <utility>

namespace db_client {

namespace {

/// The longest file name Linux file systems take.
constexpr std::size_t NAME_LIMIT = 255;

std::unexpected<std::string> system_failure(int error)
{
    return std::unexpected(std::string(std::strerror(error)));
}

/// A name no other file of the folder has yet, most likely: the destination's, hidden, with
/// random digits.
std::string hidden_name_for(std::string_view name)
{
    unsigned char random[8] {};
    if (::getrandom(random, sizeof random, 0) != sizeof random) {
        // Without the kernel's randomness, the clock and the process tell names apart well enough:
        // an exclusive create refuses a name that is taken anyway.
        auto const seed = static_cast<unsigned long long>(::getpid()) ^ static_cast<unsigned long long>(::clock());
        std::memcpy(random, &seed, sizeof random);
    }
    char digits[17];
    for (std::size_t index = 0; index < sizeof random; ++index)
        std::snprintf(digits + index * 2, 3, "%02x", random[index]);
    std::string hidden = "." + std::string(name) + "." + digits + ".part";
    if (hidden.size() > NAME_LIMIT)
        hidden = std::string(".export.") + digits + ".part";
    return hidden;
}

/// Opens a new file under a hidden name; the name taken, or the system's error number.
std::expected<std::pair<int, std::string>, int> open_hidden(int folder, std::string_view name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string hidden = hidden_name_for(name);
        int const file = ::openat(folder, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0)
            return std::pair { file, std::move(hidden) };
        if (errno != EEXIST)
            return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

/// Links an unnamed file into `folder` as `name`; fails with EEXIST when the name is taken.
int link_unnamed(int file, int folder, std::string const& name)
{
    std::string const self = "/proc/self/fd/" + std::to_string(file);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return errno;
    // No /proc: the direct form, which needs a privilege most users lack.
    return ::linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

/// Renames without replacing: RENAME_NOREPLACE, else a link (which never replaces) and unlink.
int rename_keeping(int folder, std::string const& from, std::string const& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0)
        return errno;
    (void)::unlinkat(folder, from.c_str(), 0);
    return 0;
}

} // namespace

std::expected<ExportFile, std::string> ExportFile::create(std::string const& destination)
{
    std::size_t const slash = destination.rfind('/');
    std::string const folder_path = slash == std::string::npos ? "." : slash == 0 ? "/" : destination.substr(0, slash);
    std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return system_failure(EISDIR);
    int const folder = ::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return system_failure(errno);
    int const unnamed = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0)
        return ExportFile(folder, unnamed, std::move(name), {});
    // Only a file system without unnamed files falls back to a hidden name.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        int const error = errno;
        ::close(folder);
        return system_failure(error);
    }
    auto hidden = open_hidden(folder, name);
    if (!hidden) {
        ::close(folder);
        return system_failure(hidden.error());
    }
    return ExportFile(folder, hidden->first, std::move(name), std::move(hidden->second));
}

ExportFile::ExportFile(int folder, int file, std::string name, std::string hidden_name)
    : m_folder(folder)
    , m_file(file)
    , m_name(std::move(name))
    , m_hidden_name(std::move(hidden_name))
{
}

ExportFile::ExportFile(ExportFile&& other) noexcept
    : m_folder(std::exchange(other.m_folder, -1))
    , m_file(std::exchange(other.m_file, -1))
    , m_name(std::move(other.m_name))
    , m_hidden_name(std::move(other.m_hidden_name))
{
}

ExportFile::~ExportFile()
{
    discard();
}

std::expected<void, std::string> ExportFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t const written = ::write(m_file, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return system_failure(errno);
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return {};
}

std::expected<void, std::string> ExportFile::publish(Existing existing)
{
    // A full disk or a failing device may first show here, before the file has a name.
    if (::fsync(m_file) != 0)
        return system_failure(errno);
    int error = 0;
    if (m_hidden_name.empty()) {
        if (existing == Existing::Keep) {
            error = link_unnamed(m_file, m_folder, m_name);
        } else {
            std::string const staging = hidden_name_for(m_name);
            error = link_unnamed(m_file, m_folder, staging);
            if (error == 0 && ::renameat(m_folder, staging.c_str(), m_folder, m_name.c_str()) != 0) {
                error = errno;
                (void)::unlinkat(m_folder, staging.c_str(), 0);
            }
        }
    } else {
        int const file = std::exchange(m_file, -1);
        if (::close(file) != 0 && errno != EINTR)
            return system_failure(errno);
        error = existing == Existing::Keep ? rename_keeping(m_folder, m_hidden_name, m_name)
            : ::renameat(m_folder, m_hidden_name.c_str(), m_folder, m_name.c_str()) == 0 ? 0
                                                                                          : errno;
    }
    if (error != 0)
        return system_failure(error);
    // The new name itself reaches the disk with the folder.
    (void)::fsync(m_folder);
    m_hidden_name.clear();
    discard();
    return {};
}

void ExportFile::discard()
{
    if (m_file >= 0)
        ::close(std::exchange(m_file, -1));
    if (m_folder >= 0) {
        if (!m_hidden_name.empty())
            (void)::unlinkat(m_folder, m_hidden_name.c_str(), 0);
        ::close(std::exchange(m_folder, -1));
    }
}

} // namespace db_client
