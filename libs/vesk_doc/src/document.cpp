/*
 * Implements the document's public calls on top of Impl. Reads resolve a public ObjId to an
 * internal op id, pick the object's body of the expected kind and answer from its state. Writes
 * check text, kind and position before calling begin_op and write, so a rejected call writes
 * nothing. Calls that take changes from elsewhere first commit any open transaction, then hand
 * each change's bytes to receive. Sync queries answer from the history's hashes, heads and
 * ancestors.
 */
#include "vesk_doc/document.hpp"

#include <algorithm>

#include "document_impl.hpp"
#include "utf8.hpp"

namespace vesk_doc {

namespace {

Error no_such_object()
{
    return { ErrorKind::NoSuchObject, "the document has no such object" };
}
Error wrong_kind(char const* wanted)
{
    return { ErrorKind::WrongKind, std::string("the object is not ") + wanted };
}
Error out_of_range()
{
    return { ErrorKind::OutOfRange, "the position is past the end" };
}
Error invalid_text()
{
    return { ErrorKind::InvalidText, "the text is not valid UTF-8" };
}

// Only strings can be invalid; numbers and bools always pass.
bool is_valid_scalar(Scalar const& value)
{
    auto const* text = std::get_if<std::string>(&value);
    return !text || utf8::count_scalars(*text);
}

/// An object's body of one type, found by its public id.
template <class Body>
std::expected<std::pair<OpId, Body const*>, Error> body_of(
    Document::Impl const& impl, ObjId const& object, char const* name)
{
    // An id unknown to this document gives no such object, before the kind is checked.
    auto id = impl.resolve(object);
    if (!id)
        return std::unexpected(no_such_object());
    auto const* body = std::get_if<Body>(impl.objects.find(*id));
    if (!body)
        return std::unexpected(wrong_kind(name));
    return std::pair { *id, body };
}

std::expected<std::pair<OpId, Sequence const*>, Error> sequence_by_id(Document::Impl const& impl, ObjId const& object)
{
    auto id = impl.resolve(object);
    if (!id)
        return std::unexpected(no_such_object());
    // Accepts either a list or a text, because both hold a Sequence.
    auto const* sequence = sequence_of(*impl.objects.find(*id));
    if (!sequence)
        return std::unexpected(wrong_kind("a list or a text"));
    return std::pair { *id, sequence };
}

/// The values a write under a key supersedes: all that the key holds now.
std::vector<OpId> current_values(MapObject const& map, std::string_view key)
{
    // Taking every current entry as pred makes the new write supersede all concurrent values under
    // the key. An absent key gives an empty pred.
    std::vector<OpId> pred;
    if (auto it = map.keys.find(key); it != map.keys.end())
        for (auto const& entry : it->second)
            pred.push_back(entry.id);
    return pred;
}

bool is_valid_value(NewValue const& value)
{
    auto const* scalar = std::get_if<Scalar>(&value);
    return !scalar || is_valid_scalar(*scalar);
}

/// The op id after which an insert at visible index goes.
OpId insert_after(Sequence const& sequence, std::size_t index)
{
    // Index 0 goes after the zero OpId, the start of the sequence; any other index goes after the
    // element now visible at index - 1. For example, inserting at 2 goes after the element visible
    // at 1.
    return index == 0 ? OpId {} : sequence.visible_at(index - 1).id();
}

/// Writes a scalar or a new object under a key of a map; gives the write's op id.
std::expected<OpId, Error> put_value(Document::Impl& impl, ObjId map, std::string_view key, NewValue value)
{
    // The key and any string value are checked as UTF-8 before the map is looked up.
    if (!utf8::count_scalars(key) || !is_valid_value(value))
        return std::unexpected(invalid_text());
    auto found = body_of<MapObject>(impl, map, "a map");
    if (!found)
        return std::unexpected(found.error());
    auto const& [object, body] = *found;
    // A put uses one counter. The pred below is computed from the body as it stands before this
    // write.
    OpId id = impl.begin_op(1);
    impl.write(Put { object, std::string(key), current_values(*body, key), std::move(value) }, id);
    return id;
}

/// Inserts a scalar or a new object into a list; gives the insert's op id.
std::expected<OpId, Error> insert_value(Document::Impl& impl, ObjId list, std::size_t index, NewValue value)
{
    if (!is_valid_value(value))
        return std::unexpected(invalid_text());
    auto found = body_of<ListObject>(impl, list, "a list");
    if (!found)
        return std::unexpected(found.error());
    auto const& [object, body] = *found;
    // An index equal to the length is allowed and appends at the end.
    if (index > body->sequence.visible_length())
        return std::unexpected(out_of_range());
    OpId id = impl.begin_op(1);
    impl.write(Insert { object, insert_after(body->sequence, index), std::move(value) }, id);
    return id;
}

} // namespace

// Without a given actor the document gets a random one.
Document::Document()
    : Document(ActorId::random())
{
}

Document::Document(ActorId actor)
    : m_impl(std::make_unique<Impl>(actor))
{
}

Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

ActorId const& Document::actor() const
{
    // This document's own actor is entry `self` of the actor table.
    return m_impl->actors[m_impl->self];
}

std::expected<std::optional<Value>, Error> Document::get(ObjId map, std::string_view key) const
{
    auto found = body_of<MapObject>(*m_impl, map, "a map");
    if (!found)
        return std::unexpected(found.error());
    auto const& keys = found->second->keys;
    auto it = keys.find(key);
    // A key whose entries are all gone counts as absent.
    if (it == keys.end() || it->second.empty())
        return std::optional<Value> {};
    // When values conflict, the last entry in the key's list is the one returned; get_all returns
    // every entry.
    return m_impl->public_value(it->second.back().value);
}

std::expected<std::vector<Value>, Error> Document::get_all(ObjId map, std::string_view key) const
{
    auto found = body_of<MapObject>(*m_impl, map, "a map");
    if (!found)
        return std::unexpected(found.error());
    std::vector<Value> values;
    auto const& keys = found->second->keys;
    if (auto it = keys.find(key); it != keys.end())
        for (auto const& entry : it->second)
            values.push_back(m_impl->public_value(entry.value));
    return values;
}

std::expected<Value, Error> Document::get_at(ObjId list, std::size_t index) const
{
    auto found = body_of<ListObject>(*m_impl, list, "a list");
    if (!found)
        return std::unexpected(found.error());
    auto const& [id, body] = *found;
    if (index >= body->sequence.visible_length())
        return std::unexpected(out_of_range());
    // A list element's payload indexes the body's values.
    return m_impl->public_value(body->values[body->sequence.visible_at(index).payload]);
}

std::expected<std::size_t, Error> Document::length(ObjId list_or_text) const
{
    auto found = sequence_by_id(*m_impl, list_or_text);
    if (!found)
        return std::unexpected(found.error());
    return found->second->visible_length();
}

std::expected<std::string, Error> Document::text(ObjId text) const
{
    auto found = body_of<TextObject>(*m_impl, text, "a text");
    if (!found)
        return std::unexpected(found.error());
    TextObject const& body = *found->second;
    // The text is built once and kept in `content`. Each visible element's payload is appended as
    // UTF-8, and the reserve is a lower bound because each scalar takes at least one byte.
    if (!body.content) {
        std::string content;
        content.reserve(body.sequence.visible_length());
        body.sequence.for_each_visible(
            [&](Sequence::Element const& element) { utf8::append_scalar(content, element.payload); });
        body.content = std::move(content);
    }
    return *body.content;
}

std::expected<ObjKind, Error> Document::kind(ObjId object) const
{
    auto id = m_impl->resolve(object);
    if (!id)
        return std::unexpected(no_such_object());
    return kind_of(*m_impl->objects.find(*id));
}

std::expected<std::vector<std::string>, Error> Document::keys(ObjId map) const
{
    auto found = body_of<MapObject>(*m_impl, map, "a map");
    if (!found)
        return std::unexpected(found.error());
    std::vector<std::string> names;
    for (auto const& [key, entries] : found->second->keys)
        if (!entries.empty())
            names.push_back(key);
    return names;
}

std::expected<void, Error> Document::put(ObjId map, std::string_view key, Scalar value)
{
    auto written = put_value(*m_impl, map, key, std::move(value));
    if (!written)
        return std::unexpected(written.error());
    return {};
}

std::expected<ObjId, Error> Document::put_object(ObjId map, std::string_view key, ObjKind kind)
{
    auto written = put_value(*m_impl, map, key, kind);
    if (!written)
        return std::unexpected(written.error());
    // A new object's public id is derived from the op id of the write that created it.
    return m_impl->public_id(*written);
}

std::expected<void, Error> Document::insert(ObjId list, std::size_t index, Scalar value)
{
    auto written = insert_value(*m_impl, list, index, std::move(value));
    if (!written)
        return std::unexpected(written.error());
    return {};
}

std::expected<ObjId, Error> Document::insert_object(ObjId list, std::size_t index, ObjKind kind)
{
    auto written = insert_value(*m_impl, list, index, kind);
    if (!written)
        return std::unexpected(written.error());
    return m_impl->public_id(*written);
}

std::expected<void, Error> Document::splice_text(
    ObjId text, std::size_t position, std::size_t deleted, std::string_view inserted)
{
    auto scalars = utf8::count_scalars(inserted);
    if (!scalars)
        return std::unexpected(invalid_text());
    auto found = body_of<TextObject>(*m_impl, text, "a text");
    if (!found)
        return std::unexpected(found.error());
    auto const& [object, body] = *found;
    std::size_t length = body->sequence.visible_length();
    // Comparing with length - position avoids overflowing position + deleted. For example, with
    // length 5, position 3 and deleted 3, 3 > 2 is rejected.
    if (position > length || deleted > length - position)
        return std::unexpected(out_of_range());
    if (deleted > 0)
        m_impl->write(Delete { object, body->sequence.visible_runs(position, deleted) }, m_impl->begin_op(1));
    // An InsertText takes one counter per scalar, matching op_width. For example, inserting
    // "héllo" calls begin_op(5). An empty insert writes nothing, since a well-formed change has no
    // empty inserts.
    if (*scalars > 0) {
        OpId id = m_impl->begin_op(*scalars);
        // The delete removed elements only from position on, so the element visible at position -
        // 1 is still the one before the cut.
        m_impl->write(InsertText { object, insert_after(body->sequence, position), std::string(inserted) }, id);
    }
    return {};
}

bool Document::has_open_transaction() const
{
    return m_impl->transaction.has_value();
}

std::optional<ChangeHash> Document::commit()
{
    return m_impl->commit();
}

std::uint64_t Document::revision() const
{
    return m_impl->objects.applied_count();
}

std::vector<ChangeHash> Document::heads() const
{
    std::vector<ChangeHash> hashes;
    for (std::uint32_t head : m_impl->history.heads())
        hashes.push_back(m_impl->history[head].hash);
    // Sorting makes the result independent of the order the history keeps its heads in.
    std::sort(hashes.begin(), hashes.end());
    return hashes;
}

std::size_t Document::change_count() const
{
    return m_impl->history.size();
}

std::vector<std::uint8_t> Document::encoded_change(std::size_t index) const
{
    return m_impl->history.encode(index, m_impl->actors);
}

ChangeHash Document::hash_at(std::size_t index) const
{
    return m_impl->history[index].hash;
}

bool Document::has_change(ChangeHash const& hash) const
{
    return m_impl->history.find(hash).has_value();
}

std::optional<ChangeHash> Document::change_creating(ObjId object) const
{
    // Maps the object's actor to its index in this document's actor table; an actor never seen
    // means no change can have made the object.
    auto actor = m_impl->actors.find(object.actor);
    if (object.is_root() || !actor || !m_impl->resolve(object))
        return std::nullopt;
    // The actor's change with the greatest start below the object's counter. Rarely asked: a
    // scan of the history, not an index.
    std::optional<ChangeHash> found;
    std::uint64_t best_start = 0;
    for (std::size_t index = 0; index < m_impl->history.size(); ++index) {
        if (m_impl->history[index].actor != *actor)
            continue;
        std::uint64_t start = m_impl->history.details(index).start_op;
        if (start <= object.counter && start > best_start) {
            best_start = start;
            found = m_impl->history[index].hash;
        }
    }
    // A counter beyond the actor's highest op means no recorded change made the object.
    if (!found || object.counter > m_impl->history.max_op(*actor))
        return std::nullopt;
    return found;
}

std::expected<void, Error> Document::apply_change(std::span<std::uint8_t const> bytes)
{
    // Any open transaction is committed first, so local edits become their own change before a
    // received one is applied.
    commit();
    return m_impl->receive(bytes);
}

std::expected<void, Error> Document::apply_changes(std::vector<std::vector<std::uint8_t>> const& changes)
{
    commit();
    std::expected<void, Error> result;
    for (auto const& bytes : changes) {
        auto applied = m_impl->receive(bytes);
        // The first error is kept, and the remaining changes are still applied.
        if (!applied && result)
            result = applied;
    }
    return result;
}

std::expected<void, Error> Document::merge(Document const& other)
{
    commit();
    std::expected<void, Error> result;
    for (std::size_t index = 0; index < other.change_count(); ++index) {
        // The other document's changes are applied in its history order, each one re-encoded from
        // that history.
        auto applied = m_impl->receive(other.encoded_change(index));
        if (!applied && result)
            result = applied;
    }
    return result;
}

std::vector<ChangeHash> Document::missing_deps() const
{
    std::vector<ChangeHash> missing;
    for (auto const& waiting : m_impl->pending)
        for (auto const& dep : waiting.change.deps) {
            // A dep is missing only if it is neither in the history nor itself a parked change.
            bool parked = std::any_of(m_impl->pending.begin(), m_impl->pending.end(),
                [&](PendingChange const& other) { return other.hash == dep; });
            if (!m_impl->history.find(dep) && !parked)
                missing.push_back(dep);
        }
    // Several parked changes can share a dep, so duplicates are removed after sorting.
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    return missing;
}

std::vector<std::size_t> Document::changes_missing_from(std::span<ChangeHash const> their_heads) const
{
    std::vector<std::uint32_t> roots;
    for (auto const& head : their_heads)
        if (auto index = m_impl->history.find(head))
            roots.push_back(*index);
    // Every change outside the ancestry of their known heads is one they lack, and these are
    // returned in history order.
    std::vector<bool> theirs = m_impl->history.ancestors(roots);
    std::vector<std::size_t> missing;
    for (std::size_t index = 0; index < theirs.size(); ++index)
        if (!theirs[index])
            missing.push_back(index);
    return missing;
}

} // namespace vesk_doc
