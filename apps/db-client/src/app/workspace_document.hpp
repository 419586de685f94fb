#pragma once

#include <expected>
#include <optional>
#include <string>

#include "db_action.hpp"
#include "vesk_doc/document.hpp"
#include "vesk_doc/document_file.hpp"

namespace db_client::app {

/// The workspace's shared document and, when it is persisted, its file. UI thread only.
struct WorkspaceDocument {
    vesk_doc::Document doc;
    std::optional<vesk_doc::DocumentFile> file;

    /// Ends the open transaction as a change and appends it to the file, if there is one.
    [[nodiscard]] std::expected<void, std::string> commit();
};

/// Applies a replicated edit to the document and commits it. Collaborators receive it once the
/// action framework carries the program's actions; until then it stays on this replica.
[[nodiscard]] std::expected<void, std::string> dispatch_db_action(WorkspaceDocument& document, DbAction const& action);

} // namespace db_client::app
