#include "vesk_ui/folder_watch.hpp"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vesk_ui::persist {

namespace {

/// Whether the kernel hears of every change to the folder: not on file systems that other
/// machines write to (network and FUSE ones), where it hears only of this machine's writes.
bool kernel_sees_every_change(std::filesystem::path const& folder)
{
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969: // NFS
    case 0x517B: // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE (sshfs, synchronised drives)
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x73757245: // Coda
        return false;
    default:
        return true;
    }
}

int watch_folder(std::filesystem::path const& folder)
{
    if (!kernel_sees_every_change(folder))
        return -1;
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return -1;
    constexpr std::uint32_t EVENTS = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE
        | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    if (::inotify_add_watch(fd, folder.c_str(), EVENTS) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FolderWatch::FolderWatch(std::filesystem::path folder, std::filesystem::path own_log)
    : m_folder(std::move(folder))
    , m_own_log(std::move(own_log))
    , m_notifier(watch_folder(m_folder))
    , m_seen(m_notifier < 0 ? look() : Seen {})
{
}

FolderWatch::~FolderWatch()
{
    if (m_notifier >= 0)
        ::close(m_notifier);
}

bool FolderWatch::changed()
{
    if (m_notifier >= 0) {
        if (!drain_notifications())
            return false;
        m_unmerged = true;
        return true;
    }
    Seen now = look();
    if (now == m_seen)
        return false;
    m_seen = std::move(now);
    m_unmerged = true;
    return true;
}

bool FolderWatch::drain_notifications()
{
    std::string const own = m_own_log.filename().string();
    bool relevant = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        ssize_t got = ::read(m_notifier, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return relevant;
        for (char const* at = buffer; at < buffer + got;) {
            inotify_event event {};
            std::memcpy(&event, at, sizeof event);
            std::string_view name(at + sizeof event, event.len);
            name = name.substr(0, name.find('\0'));
            // An overflowed queue lost some names: anything may have changed. Of the own log,
            // only its deletion or replacement counts (the copy writes it out again).
            bool const own_written = name == own && (event.mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB));
            if ((event.mask & IN_Q_OVERFLOW) || !own_written)
                relevant = true;
            at += sizeof event + event.len;
        }
    }
}

FolderWatch::Seen FolderWatch::look() const
{
    Seen seen;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(m_folder, error), end; !error && entries != end;
         entries.increment(error)) {
        auto const& path = entries->path();
        if (path == m_own_log)
            continue;
        // lstat: a link named like a log is not followed, as the reader does not follow it.
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            continue;
        std::int64_t const nanoseconds = std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
        seen.emplace(path.filename().string(), std::pair { std::uintmax_t(status.st_size), nanoseconds });
    }
    return seen;
}

} // namespace vesk_ui::persist
