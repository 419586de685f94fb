#pragma once

#include <expected>
#include <optional>
#include <string>

#include "vesk_doc/document.hpp"
#include "vesk_doc/document_file.hpp"

namespace db_client::app {

/// The workspace's shared document and, when it is persisted, its file. UI thread only.
struct WorkspaceDocument {
    vesk_doc::Document doc;
    std::optional<vesk_doc::DocumentFile> file;

    /// Ends the open transaction, if any, and appends what the file lacks to it.
    [[nodiscard]] std::expected<void, std::string> commit();
};

} // namespace db_client::app
