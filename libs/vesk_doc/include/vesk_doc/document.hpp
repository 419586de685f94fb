#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vesk_doc/error.hpp"
#include "vesk_doc/ids.hpp"
#include "vesk_doc/value.hpp"

namespace vesk_doc {

/// A replicated document: nested maps, lists and texts under a root map.
///
/// Every write joins the open transaction, opening one if none is open; commit() turns it into
/// a change identified by its hash. Changes of other replicas merge in any order, and replicas
/// that hold the same changes hold the same content and heads. Text positions and lengths count
/// Unicode scalar values, never bytes.
///
/// Not thread-safe: one thread owns a document.
class Document {
public:
    /// An empty document written by a fresh random actor.
    Document();
    /// An empty document written by the given actor, which no other running document may use.
    explicit Document(ActorId actor);
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    ActorId const& actor() const;

    // Reads. They see the open transaction's writes.

    /// The value under a key of a map, or nothing when the key is unset.
    [[nodiscard]] std::expected<std::optional<Value>, Error> get(ObjId map, std::string_view key) const;
    /// Every value under a key of a map, the losers of concurrent writes first and the value
    /// `get` gives last; empty when the key is unset.
    [[nodiscard]] std::expected<std::vector<Value>, Error> get_all(ObjId map, std::string_view key) const;
    /// The element at an index of a list.
    [[nodiscard]] std::expected<Value, Error> get_at(ObjId list, std::size_t index) const;
    /// The number of elements of a list or characters of a text.
    [[nodiscard]] std::expected<std::size_t, Error> length(ObjId list_or_text) const;
    /// The whole content of a text, as UTF-8.
    [[nodiscard]] std::expected<std::string, Error> text(ObjId text) const;
    [[nodiscard]] std::expected<ObjKind, Error> kind(ObjId object) const;
    /// The keys of a map that hold a value, in byte order.
    [[nodiscard]] std::expected<std::vector<std::string>, Error> keys(ObjId map) const;

    // Writes.

    [[nodiscard]] std::expected<void, Error> put(ObjId map, std::string_view key, Scalar value);
    /// Creates an empty object under a key, replacing whatever was there.
    [[nodiscard]] std::expected<ObjId, Error> put_object(ObjId map, std::string_view key, ObjKind kind);
    /// Inserts a scalar before the element at index (index == length appends).
    [[nodiscard]] std::expected<void, Error> insert(ObjId list, std::size_t index, Scalar value);
    [[nodiscard]] std::expected<ObjId, Error> insert_object(ObjId list, std::size_t index, ObjKind kind);
    /// Deletes `deleted` characters at position and inserts `inserted` (UTF-8) there.
    [[nodiscard]] std::expected<void, Error> splice_text(
        ObjId text, std::size_t position, std::size_t deleted, std::string_view inserted);

    // Transactions and changes.

    bool has_open_transaction() const;
    /// Ends the open transaction as a change and returns its hash; nothing when no transaction
    /// is open.
    std::optional<ChangeHash> commit();

    /// Grows with every operation applied, written here or received, and with nothing else: a
    /// reader that finds it where it left it finds the content as it left it, whether or not
    /// the writes in between were committed.
    std::uint64_t revision() const;

    /// The hashes of the changes no other change depends on, ascending.
    std::vector<ChangeHash> heads() const;
    /// The number of applied changes. Indices below it follow a topological order.
    std::size_t change_count() const;
    /// The canonical bytes of an applied change.
    std::vector<std::uint8_t> encoded_change(std::size_t index) const;
    /// The hash of an applied change.
    ChangeHash hash_at(std::size_t index) const;
    bool has_change(ChangeHash const& hash) const;
    /// The committed change that created an object; nothing for the root, an unknown object and
    /// one created by the open transaction.
    std::optional<ChangeHash> change_creating(ObjId object) const;

    /// Applies a change of another replica (its canonical bytes). A change whose dependencies are
    /// missing waits until they arrive; one already applied is ignored. Commits the open
    /// transaction first. Malformed and Forked changes are refused and leave the document as it
    /// was.
    [[nodiscard]] std::expected<void, Error> apply_change(std::span<std::uint8_t const> bytes);
    /// Applies many changes; a refused one does not stop the others, the first error is returned.
    [[nodiscard]] std::expected<void, Error> apply_changes(std::vector<std::vector<std::uint8_t>> const& changes);
    /// Applies every change of another replica that this one lacks.
    [[nodiscard]] std::expected<void, Error> merge(Document const& other);

    /// Hashes that changes waiting for their dependencies need and this document lacks.
    std::vector<ChangeHash> missing_deps() const;
    /// Indices of the applied changes that a replica whose heads are `their_heads` lacks, in
    /// topological order. Heads this document does not know are passed over.
    std::vector<std::size_t> changes_missing_from(std::span<ChangeHash const> their_heads) const;

    /// The library's internals; complete only inside the library.
    struct Impl;

private:
    friend struct DocumentAccess;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vesk_doc
