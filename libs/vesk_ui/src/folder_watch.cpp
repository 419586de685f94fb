#include "vesk_ui/folder_watch.hpp"

#include <sys/stat.h>

#include <system_error>

namespace vesk_ui::persist {

FolderWatch::FolderWatch(std::filesystem::path folder, std::filesystem::path own_log)
    : m_folder(std::move(folder))
    , m_own_log(std::move(own_log))
    , m_seen(look())
{
}

bool FolderWatch::changed()
{
    Seen now = look();
    if (now == m_seen)
        return false;
    m_seen = std::move(now);
    m_unmerged = true;
    return true;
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
