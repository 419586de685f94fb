/*
 * Holds a document's objects in m_objects: index 0 is the root map, found by any id with counter
 * 0. Other objects are found through an IdMap from the id of the op that made them, and find
 * caches the last hit. check validates a change's ops before any is applied, using ChangeScope.
 * ChangeScope accepts a target object or element that exists in the store or was made by an
 * earlier op of the same change. apply then sends each op to a routine that adds map entries in
 * actor-table order, inserts list or text elements into the Sequence, or erases element runs.
 */
#include "object_store.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "utf8.hpp"

namespace vesk_doc {

namespace {

// Lets std::visit take one lambda per alternative; the deduction guide builds the type from the
// lambdas.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

/// What the earlier operations of one change created, so that later ones may refer to it.
class ChangeScope {
public:
    ChangeScope(ObjectStore const& store, std::uint64_t start_op, std::uint32_t actor)
        : m_store(store)
        , m_start_op(start_op)
        , m_actor(actor)
    {
    }

    // A Put needs a map, inserts need a list or text and an existing anchor. An unknown kind is
    // nullopt, which equals no ObjKind, so the op fails.
    bool fits(Op const& op) const
    {
        return std::visit(
            Overloaded {
                [&](Put const& put) { return kind(put.object) == ObjKind::Map; },
                [&](Insert const& insert) {
                    return kind(insert.object) == ObjKind::List && has_position(insert.object, insert.after);
                },
                [&](InsertText const& insert) {
                    return kind(insert.object) == ObjKind::Text && has_position(insert.object, insert.after);
                },
                [&](Delete const& erase) { return fits_delete(erase); },
            },
            op);
    }

    // Called in counter order, so m_created stays sorted by first, as created() needs. A Put of a
    // scalar makes neither object nor element and records nothing.
    void record(Op const& op, std::uint64_t counter)
    {
        std::visit(Overloaded {
                       [&](Put const& put) {
                           if (auto const* kind = std::get_if<ObjKind>(&put.value))
                               m_created.push_back({ counter, 1, put.object, *kind, false });
                       },
                       [&](Insert const& insert) {
                           auto const* kind = std::get_if<ObjKind>(&insert.value);
                           m_created.push_back(
                               { counter, 1, insert.object, kind ? std::optional(*kind) : std::nullopt, true });
                       },
                       [&](InsertText const& insert) {
                           m_created.push_back({ counter, op_width(op), insert.object, std::nullopt, true });
                       },
                       [](Delete const&) {},
                   },
            op);
    }

private:
    struct Created {
        std::uint64_t first;
        std::uint64_t width;
        OpId object;
        std::optional<ObjKind> new_object;
        bool is_element;
    };

    Created const* created(OpId id) const
    {
        // Only ids of this change's actor at or after start_op can come from this change.
        if (id.actor != m_actor || id.counter < m_start_op)
            return nullptr;
        // The entry before the first one starting after counter is the only candidate. With
        // entries at 10 (width 5) and 15, counter 13 finds 15, steps back to 10, and 13 < 15
        // matches.
        auto it = std::upper_bound(m_created.begin(), m_created.end(), id.counter,
            [](std::uint64_t counter, Created const& created) { return counter < created.first; });
        if (it == m_created.begin())
            return nullptr;
        --it;
        return id.counter < it->first + it->width ? &*it : nullptr;
    }

    std::optional<ObjKind> kind(OpId object) const
    {
        // The store is asked first, then what earlier ops of this change made.
        if (auto const* body = m_store.find(object))
            return kind_of(*body);
        if (auto const* made = created(object))
            return made->new_object;
        return std::nullopt;
    }

    bool has_element(OpId object, OpId element) const
    {
        // An id made in this change counts only if it was an element of this same object; this
        // returns before any store lookup.
        if (auto const* made = created(element))
            return made->is_element && made->object == object;
        auto const* body = m_store.find(object);
        auto const* sequence = body ? sequence_of(*body) : nullptr;
        return sequence && sequence->contains(element);
    }

    // An anchor with counter 0 is accepted without lookup, whatever its actor.
    bool has_position(OpId object, OpId after) const { return after.counter == 0 || has_element(object, after); }

    bool fits_delete(Delete const& erase) const
    {
        auto object_kind = kind(erase.object);
        if (object_kind != ObjKind::List && object_kind != ObjKind::Text)
            return false;
        // Stops at the first missing element, so a long run costs at most what exists.
        for (auto const& run : erase.elements)
            for (std::uint64_t offset = 0; offset < run.length; ++offset)
                if (!has_element(erase.object, { run.first.counter + offset, run.first.actor }))
                    return false;
        return true;
    }

    ObjectStore const& m_store;
    std::uint64_t m_start_op;
    std::uint32_t m_actor;
    std::vector<Created> m_created;
};

} // namespace

// The ObjectBody alternatives must stay in the same order as the ObjKind values.
ObjKind kind_of(ObjectBody const& body)
{
    return static_cast<ObjKind>(body.index());
}

Sequence const* sequence_of(ObjectBody const& body)
{
    if (auto const* list = std::get_if<ListObject>(&body))
        return &list->sequence;
    if (auto const* text = std::get_if<TextObject>(&body))
        return &text->sequence;
    return nullptr;
}

Sequence* sequence_of(ObjectBody& body)
{
    return const_cast<Sequence*>(sequence_of(std::as_const(body)));
}

ObjectStore::ObjectStore()
{
    // The root map, returned for every id with counter 0.
    m_objects.emplace_back(MapObject {});
}

ObjectBody const* ObjectStore::find(OpId id) const
{
    if (id.counter == 0)
        return &m_objects.front();
    if (m_last_body && m_last_id == id)
        return m_last_body;
    auto index = m_index.find(id);
    if (!index)
        return nullptr;
    m_last_id = id;
    m_last_body = const_cast<ObjectBody*>(&m_objects[*index]);
    return m_last_body;
}

ObjectBody* ObjectStore::find(OpId id)
{
    return const_cast<ObjectBody*>(std::as_const(*this).find(id));
}

std::expected<void, Error> ObjectStore::check(
    std::span<Op const> ops, std::uint64_t start_op, std::uint32_t actor) const
{
    ChangeScope scope(*this, start_op, actor);
    std::uint64_t counter = start_op;
    for (Op const& op : ops) {
        if (!scope.fits(op))
            return std::unexpected(
                Error { ErrorKind::Malformed, "the change refers to an object or element the document does not have" });
        // The last op is not recorded: no later op of this change can refer to it.
        if (&op != &ops.back()) // nothing after the last one can refer to it
            scope.record(op, counter);
        // Counters advance by op width, so each op's counter lines up with the ids its creations
        // take.
        counter += op_width(op);
    }
    return {};
}

void ObjectStore::apply(Op const& op, OpId id, ActorTable const& actors)
{
    ++m_applied_count;
    std::visit(Overloaded {
                   [&](Put const& put) { apply_put(put, id, actors); },
                   [&](Insert const& insert) { apply_insert(insert, id, actors); },
                   [&](InsertText const& insert) { apply_insert_text(insert, id, actors); },
                   [&](Delete const& erase) { apply_delete(erase); },
               },
        op);
}

StoredValue ObjectStore::store(NewValue const& value, OpId id)
{
    if (auto const* scalar = std::get_if<Scalar>(&value))
        return *scalar;
    ObjKind kind = std::get<ObjKind>(value);
    // The object's index is its position before emplace_back, where it is about to land.
    m_index.set(id, static_cast<std::uint32_t>(m_objects.size()));
    switch (kind) {
    case ObjKind::Map:
        m_objects.emplace_back(MapObject {});
        break;
    case ObjKind::List:
        m_objects.emplace_back(ListObject {});
        break;
    case ObjKind::Text:
        m_objects.emplace_back(TextObject {});
        break;
    }
    return StoredObject { id, kind };
}

void ObjectStore::apply_put(Put const& put, OpId id, ActorTable const& actors)
{
    // Relies on check having accepted the op, so the object exists and is a map.
    auto& map = std::get<MapObject>(*find(put.object));
    auto& entries = map.keys.try_emplace(put.key).first->second;
    // Entries named in pred are replaced by this op. The remaining concurrent values stay, sorted
    // by actors.less, and the new one goes after equal ones.
    std::erase_if(entries,
        [&](MapEntry const& entry) { return std::find(put.pred.begin(), put.pred.end(), entry.id) != put.pred.end(); });
    auto place = std::upper_bound(entries.begin(), entries.end(), id,
        [&](OpId new_id, MapEntry const& entry) { return actors.less(new_id, entry.id); });
    entries.insert(place, MapEntry { id, store(put.value, id) });
}

void ObjectStore::apply_insert(Insert const& insert, OpId id, ActorTable const& actors)
{
    auto& list = std::get<ListObject>(*find(insert.object));
    StoredValue value = store(insert.value, id);
    // The element's payload is its index in values; values only grows, so deletes leave payloads
    // valid.
    auto payload = static_cast<std::uint32_t>(list.values.size());
    list.values.push_back(std::move(value));
    list.sequence.insert(
        insert.after, id, 1, [&](std::size_t) { return payload; }, actors);
}

void ObjectStore::apply_insert_text(InsertText const& insert, OpId id, ActorTable const& actors)
{
    auto& text = std::get<TextObject>(*find(insert.object));
    // Drops the text's cached content, which the change makes stale.
    text.content.reset();
    std::size_t position = 0;
    // position carries across calls, so each new element takes the next scalar. Dereferencing
    // count_scalars relies on the text being valid UTF-8.
    text.sequence.insert(
        insert.after, id, *utf8::count_scalars(insert.text),
        [&](std::size_t) { return static_cast<std::uint32_t>(utf8::next_scalar(insert.text, position)); }, actors);
}

void ObjectStore::apply_delete(Delete const& erase)
{
    ObjectBody& body = *find(erase.object);
    if (auto* text = std::get_if<TextObject>(&body))
        text->content.reset();
    auto* sequence = sequence_of(body);
    for (auto const& run : erase.elements)
        for (std::uint64_t offset = 0; offset < run.length; ++offset)
            sequence->erase({ run.first.counter + offset, run.first.actor });
}

} // namespace vesk_doc
