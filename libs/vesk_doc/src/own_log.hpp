#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "append_file.hpp"
#include "log_reader.hpp"
#include "vesk_doc/error.hpp"
#include "vesk_doc/ids.hpp"

namespace vesk_doc {

/// Who writes on this machine: the user and the machine's id (its host name where it has none).
std::string local_writer();

/// This replica's log in a shared folder. A writer (a person on a machine, with the folder's
/// path) keeps one log across starts, so
/// the folder does not gain a file at every start: the first of the writer's numbered logs that
/// no running replica holds (an exclusive lock, held while the returned file is open) is taken
/// over, its intact records handed to `take`, a torn last write cut off. A log with damage
/// inside is left for readers as it is and the next number tried. Where the folder's file
/// system cannot lock, the log is a new one named after the actor.
[[nodiscard]] std::expected<AppendFile, Error> claim_own_log(
    std::filesystem::path const& folder, std::string const& writer, ActorId const& actor, TakeRecords const& take);

} // namespace vesk_doc
