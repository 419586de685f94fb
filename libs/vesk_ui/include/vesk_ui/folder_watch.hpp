#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace vesk_ui::persist {

/// How often a copy looks at a workspace folder whose file system tells nobody of changes (a
/// network one, or inotify unavailable).
inline constexpr std::chrono::milliseconds SCAN_INTERVAL { 1000 };

/// Tells cheaply whether a shared workspace folder changed, reading no file: creating a log,
/// appending to one, or replacing one all count; of this copy's own log, only its deletion or
/// replacement.
///
/// On a local file system the kernel tells (inotify): `notifier` becomes readable, and an idle
/// copy does no work at all whatever the folder holds. Elsewhere `notifier` is -1 and the owner
/// calls `changed` every SCAN_INTERVAL, which compares the size and time of every file with
/// what it saw last time.
///
/// The launcher waits on the notifier (or its timer) and asks for a frame when something
/// changed; the frame's owner of the document merges only when `take_changes` says so, so
/// frames drawn for input never read the folder. UI thread only.
class FolderWatch {
public:
    /// Takes the folder as it is now as seen.
    FolderWatch(std::filesystem::path folder, std::filesystem::path own_log);
    ~FolderWatch();
    FolderWatch(FolderWatch const&) = delete;
    FolderWatch& operator=(FolderWatch const&) = delete;

    /// A descriptor that becomes readable when the folder changes, or -1 when changes must be
    /// looked for every SCAN_INTERVAL.
    int notifier() const { return m_notifier; }
    /// Whether something changed since the last look (or since construction). Never blocks.
    [[nodiscard]] bool changed();
    /// Whether a look found a change since the last call; true the first time, so that what was
    /// found on opening is reported too.
    [[nodiscard]] bool take_changes() { return std::exchange(m_unmerged, false); }

private:
    using Seen = std::map<std::string, std::pair<std::uintmax_t, std::int64_t>>;
    Seen look() const;
    /// Drains the notifier; whether anything but the own log was named.
    bool drain_notifications();

    std::filesystem::path m_folder;
    std::filesystem::path m_own_log;
    int m_notifier = -1;
    Seen m_seen;
    bool m_unmerged = true;
};

} // namespace vesk_ui::persist
