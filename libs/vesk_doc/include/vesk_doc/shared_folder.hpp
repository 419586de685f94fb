#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>

#include "vesk_doc/document.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

/// A folder that replicas share (a network drive, a synchronised folder): each replica appends
/// its changes to a log of its own and reads everyone else's. Nobody writes another replica's
/// file, so the folder never holds conflicting writes. A person keeps one log per machine
/// across runs (a second replica running at once gets a second one), so the folder does not
/// grow by a file per start.
///
/// One thread owns a SharedFolder, like the document it serves.
class SharedFolder {
public:
    /// Joins the folder (creating it when missing): takes over this user's log of this machine
    /// that no running replica holds, or creates one, and merges every change logged there
    /// into the document. A log that cannot be read does not stop the join: `receive` reports it.
    /// Nor does a folder this replica cannot write to: it is read all the same, and `publish`
    /// tries again and says why it cannot write.
    [[nodiscard]] static std::expected<SharedFolder, Error> join(std::filesystem::path folder, Document& doc);

    SharedFolder(SharedFolder&&) noexcept;
    SharedFolder& operator=(SharedFolder&&) noexcept;
    ~SharedFolder();

    /// Appends to this replica's log the committed changes of the document that the folder
    /// lacks, and flushes them to disk; creates the log first when this replica has none (it
    /// was deleted, or the folder could not be written until now).
    [[nodiscard]] std::expected<void, Error> publish(Document const& doc);
    /// Merges what the other replicas appended since the last call; gives the number of changes
    /// the document applied. Each log is read up to its last intact record, a piece at a time
    /// whatever size it claims; a file that is not a log, and damage (with its byte offset),
    /// are reported once, one problem per call, and the file is read again when it changes.
    [[nodiscard]] std::expected<std::size_t, Error> receive(Document& doc);

    std::filesystem::path const& folder() const;
    /// This replica's own log in the folder.
    std::filesystem::path const& own_log() const;

private:
    struct State;
    explicit SharedFolder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace vesk_doc
