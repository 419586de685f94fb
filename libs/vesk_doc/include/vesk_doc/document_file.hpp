#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>

#include "vesk_doc/document.hpp"
#include "vesk_doc/error.hpp"

namespace vesk_doc {

struct OpenedDocument;

/// A document's own file: an append-only, checksummed log of its changes, flushed to disk at
/// every save and compacted by writing a new file and renaming it over the old one.
///
/// While open, the file is locked against other processes. A file that is not a document is
/// refused and never written to; a torn last record (a crash mid-write) is cut off on open.
class DocumentFile {
public:
    /// Opens the document file at path, creating an empty one when there is none, and loads it
    /// into a document written by a fresh actor.
    [[nodiscard]] static std::expected<OpenedDocument, Error> open(std::filesystem::path path);

    DocumentFile(DocumentFile&&) noexcept;
    DocumentFile& operator=(DocumentFile&&) noexcept;
    ~DocumentFile();

    /// Appends the committed changes of the document that the file lacks and flushes them to
    /// disk. Only for the document this file was opened with.
    [[nodiscard]] std::expected<void, Error> save(Document const& doc);
    /// Replaces the file by a compacted copy of the document, crash-safely.
    [[nodiscard]] std::expected<void, Error> compact(Document const& doc);

    std::filesystem::path const& path() const;

private:
    struct State;
    explicit DocumentFile(std::unique_ptr<State> state);
    /// Whether the document is the one this file was opened with.
    [[nodiscard]] std::expected<void, Error> opened_with(Document const& doc) const;
    std::unique_ptr<State> m_state;
};

struct OpenedDocument {
    Document document;
    DocumentFile file;
};

} // namespace vesk_doc
