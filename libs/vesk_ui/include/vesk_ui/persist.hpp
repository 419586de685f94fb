#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "vesk_doc/document_file.hpp"

namespace vesk_ui::persist {

/// Where an application keeps its documents: $XDG_DATA_HOME/<application id>, or
/// ~/.local/share/<application id> when that is unset.
std::filesystem::path data_directory(std::string_view application_id);

/// Opens the application's workspace document from its data directory, creating the folder and
/// an empty document the first time. Changes are saved by appending them to the file
/// (`DocumentFile::save`); a crash loses at most the change being written.
[[nodiscard]] std::expected<vesk_doc::OpenedDocument, vesk_doc::Error> open(std::string_view application_id);

} // namespace vesk_ui::persist
