#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "vesk_doc/document.hpp"
#include "vesk_doc/shared_folder.hpp"
#include "vesk_ui/folder_watch.hpp"

namespace db_client::app {

/// The workspace's shared document and, when it is persisted, this copy's place in the
/// workspace folder it shares with other running copies. UI thread only.
struct WorkspaceDocument {
    vesk_doc::Document doc;
    std::optional<vesk_doc::SharedFolder> folder;
    /// The launcher's look at the folder; without one every `receive` reads the folder.
    std::shared_ptr<vesk_ui::persist::FolderWatch> watch;
    /// Why what this copy holds is not all in the folder: from a save that failed until one
    /// succeeds, or for good when the folder could not be opened at all.
    std::optional<std::string> unsaved;

    /// Ends the open transaction, if any, and appends what this copy's log lacks to it, flushed
    /// to disk before it returns; notes in `unsaved` whether that worked.
    [[nodiscard]] std::expected<void, std::string> commit();
    /// Merges what the other copies wrote to the folder since the last call, when the watch saw
    /// them; gives the number of changes merged. A log that cannot be read is reported once and
    /// then passed over.
    [[nodiscard]] std::expected<std::size_t, std::string> receive();
    /// Gives the document the layout's shared objects and merges rival copies of them (from an
    /// earlier version, or from a copy that set up before the folder reached it) into the ones
    /// shown, saving what that wrote.
    [[nodiscard]] std::expected<void, std::string> settle_layout();
};

} // namespace db_client::app
