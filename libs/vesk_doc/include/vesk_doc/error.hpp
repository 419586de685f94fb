#pragma once

#include <cstdint>
#include <string>

namespace vesk_doc {

enum class ErrorKind : std::uint8_t {
    /// An object id that names no object of this document.
    NoSuchObject,
    /// A map operation on a list, a text operation on a map, and so on.
    WrongKind,
    /// An index or a text position past the end.
    OutOfRange,
    /// Text that is not valid UTF-8.
    InvalidText,
    /// Bytes that do not decode as a change, a snapshot or a sync message, or a change whose
    /// operations do not fit the document.
    Malformed,
    /// A change repeating an (actor, sequence number) pair with different content.
    Forked,
    /// A file that does not start like a document file.
    NotADocument,
    /// A document file whose records are damaged before its end.
    Damaged,
    /// A document file already held open by another process.
    InUse,
    /// The operating system refused a file operation.
    Io,
    /// A call that does not fit the object it was made on, such as saving another document.
    InvalidArgument,
};

/// A failure of the document library: its kind for callers that branch, and a message for people.
struct Error {
    ErrorKind kind;
    std::string message;
};

} // namespace vesk_doc
