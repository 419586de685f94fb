#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace vesk_ui::persist {

/// How often a running copy looks for its collaborators' changes in the workspace folder.
inline constexpr std::chrono::milliseconds POLL_INTERVAL { 50 };

/// Tells cheaply whether a shared workspace folder changed: it compares the size and time of
/// every file but this copy's own log with what it saw last time, reading no file. Creating a
/// log, appending to one, or replacing one all count.
///
/// The launcher looks every POLL_INTERVAL and asks for a frame when something changed; the
/// frame's owner of the document merges only when `take_changes` says so, so frames drawn for
/// input never read the folder. UI thread only.
class FolderWatch {
public:
    /// Takes the folder as it is now as seen.
    FolderWatch(std::filesystem::path folder, std::filesystem::path own_log);

    /// Whether something changed since the last look (or since construction).
    [[nodiscard]] bool changed();
    /// Whether a look found a change since the last call; true the first time, so that what was
    /// found on opening is reported too.
    [[nodiscard]] bool take_changes() { return std::exchange(m_unmerged, false); }

private:
    using Seen = std::map<std::string, std::pair<std::uintmax_t, std::int64_t>>;
    Seen look() const;

    std::filesystem::path m_folder;
    std::filesystem::path m_own_log;
    Seen m_seen;
    bool m_unmerged = true;
};

} // namespace vesk_ui::persist
