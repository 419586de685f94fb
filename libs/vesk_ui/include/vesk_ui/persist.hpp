#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vesk_doc/document.hpp"
#include "vesk_doc/error.hpp"
#include "vesk_doc/shared_folder.hpp"
#include "vesk_ui/folder_watch.hpp"

namespace vesk_ui::persist {

/// Where an application keeps its documents: $XDG_DATA_HOME/<application id>, or
/// ~/.local/share/<application id> when that is unset.
std::filesystem::path data_directory(std::string_view application_id);

/// The workspace folder: the one named on the command line, else the one the environment
/// variable names, else the application's data directory. A relative folder is taken from the
/// current directory.
std::filesystem::path workspace_directory(std::string_view application_id,
    std::optional<std::filesystem::path> const& from_command_line, std::optional<std::string> const& from_environment);

/// One running copy's hold on a workspace folder that several copies may share.
struct OpenedWorkspace {
    /// Written by a fresh actor, holding every change found in the folder.
    vesk_doc::Document document;
    /// This copy's own log in the folder; every other copy's log is only read.
    vesk_doc::SharedFolder folder;
    /// Looks at the folder for the others' writes; shared by the launcher, which looks, and the
    /// document's owner, which merges.
    std::shared_ptr<FolderWatch> watch;
    /// What was found but could not be merged (the earlier single-file workspace unreadable),
    /// each to be shown once; the files concerned are left as they are.
    std::vector<std::string> problems;
};

/// Opens the workspace in `folder`, creating the folder the first time, and merges every
/// collaborator's log found there. The earlier layout's single file, "workspace.vdoc", is merged
/// too, read only and left untouched; its changes are written to this copy's log at once.
///
/// Every copy writes only its own log, so any number of copies may open one folder at once.
/// Committed changes go to the log with `folder.publish` (flushed to disk before it returns);
/// `folder.receive` merges what the others wrote since, and `watch` tells cheaply when there is
/// something to receive. A folder this copy cannot write (read-only, full) opens all the same,
/// holding what is there; `folder.publish` then fails, saying why.
[[nodiscard]] std::expected<OpenedWorkspace, vesk_doc::Error> open(std::filesystem::path const& folder);

} // namespace vesk_ui::persist
