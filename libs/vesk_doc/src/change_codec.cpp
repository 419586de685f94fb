#include "vesk_doc/change.hpp"

#include <algorithm>

#include "byte_io.hpp"
#include "change_layout.hpp"
#include "utf8.hpp"
#include "vesk_doc/sha256.hpp"

namespace vesk_doc {

namespace {

constexpr std::uint8_t CHANGE_FORMAT = 1;
/// The byte in front of the canonical bytes when hashing: a change is hashed as a typed record.
constexpr std::uint8_t CHANGE_HASH_PREFIX = 1;
/// Counters stay below 2^63 so that every peer can hold them as signed 64-bit integers.
constexpr std::uint64_t COUNTER_LIMIT = std::uint64_t(1) << 63;

enum class OpTag : std::uint8_t { Put = 0, Insert = 1, InsertText = 2, Delete = 3 };

enum class ValueTag : std::uint8_t {
    String = 0,
    Int = 1,
    Uint = 2,
    False = 3,
    True = 4,
    NewMap = 5,
    NewList = 6,
    NewText = 7,
};

void write_op_id(ByteWriter& out, OpId id)
{
    out.uleb(id.counter);
    out.uleb(id.actor);
}

void write_new_value(ByteWriter& out, NewValue const& value)
{
    if (auto const* kind = std::get_if<ObjKind>(&value)) {
        out.u8(static_cast<std::uint8_t>(ValueTag::NewMap) + static_cast<std::uint8_t>(*kind));
        return;
    }
    auto const& scalar = std::get<Scalar>(value);
    switch (scalar.index()) {
    case 0:
        out.u8(static_cast<std::uint8_t>(ValueTag::String));
        out.string(std::get<std::string>(scalar));
        return;
    case 1:
        out.u8(static_cast<std::uint8_t>(ValueTag::Int));
        out.sleb(std::get<std::int64_t>(scalar));
        return;
    case 2:
        out.u8(static_cast<std::uint8_t>(ValueTag::Uint));
        out.uleb(std::get<std::uint64_t>(scalar));
        return;
    default:
        out.u8(static_cast<std::uint8_t>(std::get<bool>(scalar) ? ValueTag::True : ValueTag::False));
        return;
    }
}

struct OpWriter {
    ByteWriter& out;

    void operator()(Put const& put)
    {
        out.u8(static_cast<std::uint8_t>(OpTag::Put));
        write_op_id(out, put.object);
        out.string(put.key);
        out.uleb(put.pred.size());
        for (auto id : put.pred)
            write_op_id(out, id);
        write_new_value(out, put.value);
    }
    void operator()(Insert const& insert)
    {
        out.u8(static_cast<std::uint8_t>(OpTag::Insert));
        write_op_id(out, insert.object);
        write_op_id(out, insert.after);
        write_new_value(out, insert.value);
    }
    void operator()(InsertText const& insert)
    {
        out.u8(static_cast<std::uint8_t>(OpTag::InsertText));
        write_op_id(out, insert.object);
        write_op_id(out, insert.after);
        out.string(insert.text);
    }
    void operator()(Delete const& erase)
    {
        out.u8(static_cast<std::uint8_t>(OpTag::Delete));
        write_op_id(out, erase.object);
        out.uleb(erase.elements.size());
        for (auto const& run : erase.elements) {
            write_op_id(out, run.first);
            out.uleb(run.length);
        }
    }
};

/// Decodes operations while checking that each refers only to what came before it.
class OpReader {
public:
    OpReader(ByteReader& in, std::size_t actor_count, std::uint64_t start_op)
        : m_in(in)
        , m_used(actor_count, false)
        , m_counter(start_op)
    {
    }

    bool read(std::vector<Op>& ops)
    {
        std::size_t count = m_in.count(3);
        ops.reserve(count);
        for (std::size_t index = 0; index < count && m_in.ok(); ++index) {
            auto op = read_op();
            if (!op)
                return false;
            std::uint64_t width = op_width(*op);
            if (width >= COUNTER_LIMIT - m_counter)
                return false;
            m_counter += width;
            ops.push_back(std::move(*op));
        }
        return m_in.ok();
    }

    /// Whether every other actor of the table was referred to.
    bool all_others_used() const { return std::all_of(m_used.begin() + 1, m_used.end(), [](bool used) { return used; }); }

private:
    std::optional<Op> read_op()
    {
        auto tag = static_cast<OpTag>(m_in.u8());
        OpId object = read_ref(true);
        switch (tag) {
        case OpTag::Put: {
            Put put { object, std::string(m_in.string()), {}, {} };
            std::size_t pred_count = m_in.count(2);
            for (std::size_t index = 0; index < pred_count; ++index)
                put.pred.push_back(read_ref(false));
            put.value = read_new_value();
            if (!utf8::count_scalars(put.key))
                return std::nullopt;
            return ok_or_none(Op(std::move(put)));
        }
        case OpTag::Insert: {
            if (object.counter == 0)
                return std::nullopt;
            Insert insert { object, read_ref(true), {} };
            insert.value = read_new_value();
            return ok_or_none(Op(std::move(insert)));
        }
        case OpTag::InsertText: {
            if (object.counter == 0)
                return std::nullopt;
            InsertText insert { object, read_ref(true), std::string(m_in.string()) };
            auto scalars = utf8::count_scalars(insert.text);
            if (!scalars || *scalars == 0)
                return std::nullopt;
            return ok_or_none(Op(std::move(insert)));
        }
        case OpTag::Delete:
            return read_delete(object);
        }
        return std::nullopt;
    }

    std::optional<Op> read_delete(OpId object)
    {
        if (object.counter == 0)
            return std::nullopt;
        Delete erase { object, {} };
        std::size_t run_count = m_in.count(3);
        if (run_count == 0)
            return std::nullopt;
        for (std::size_t index = 0; index < run_count; ++index) {
            OpId first = read_ref(false);
            std::uint64_t length = m_in.uleb();
            // Every element of the run must come before this operation.
            if (length == 0 || length > m_counter - first.counter)
                m_in.fail();
            erase.elements.push_back({ first, length });
        }
        return ok_or_none(Op(std::move(erase)));
    }

    /// A reference to an earlier operation; counter 0 (root or sequence start) only where allowed.
    OpId read_ref(bool may_be_start)
    {
        OpId id { m_in.uleb(), 0 };
        std::uint64_t actor = m_in.uleb();
        bool valid = actor < m_used.size() && id.counter < m_counter
            && (id.counter != 0 || (may_be_start && actor == 0));
        if (!valid) {
            m_in.fail();
            return {};
        }
        id.actor = static_cast<std::uint32_t>(actor);
        m_used[actor] = true;
        return id;
    }

    NewValue read_new_value()
    {
        auto tag = static_cast<ValueTag>(m_in.u8());
        switch (tag) {
        case ValueTag::String: {
            std::string text(m_in.string());
            if (!utf8::count_scalars(text))
                m_in.fail();
            return Scalar(std::move(text));
        }
        case ValueTag::Int:
            return Scalar(m_in.sleb());
        case ValueTag::Uint:
            return Scalar(m_in.uleb());
        case ValueTag::False:
            return Scalar(false);
        case ValueTag::True:
            return Scalar(true);
        case ValueTag::NewMap:
        case ValueTag::NewList:
        case ValueTag::NewText:
            return static_cast<ObjKind>(static_cast<std::uint8_t>(tag) - static_cast<std::uint8_t>(ValueTag::NewMap));
        }
        m_in.fail();
        return Scalar(false);
    }

    std::optional<Op> ok_or_none(Op&& op)
    {
        if (!m_in.ok())
            return std::nullopt;
        return std::move(op);
    }

    ByteReader& m_in;
    std::vector<bool> m_used;
    std::uint64_t m_counter;
};

template<class T>
bool strictly_ascending(std::vector<T> const& items)
{
    return std::adjacent_find(items.begin(), items.end(), [](T const& a, T const& b) { return !(a < b); })
        == items.end();
}

Error malformed() { return { ErrorKind::Malformed, "the bytes are not a valid change" }; }

} // namespace

std::uint64_t op_width(Op const& op)
{
    if (auto const* insert = std::get_if<InsertText>(&op))
        return utf8::count_scalars(insert->text).value_or(1);
    return 1;
}

void write_change_header(ByteWriter& out, ActorId const& actor, std::uint64_t seq, std::uint64_t start_op,
    std::span<ChangeHash const> deps, std::span<ActorId const> other_actors)
{
    out.u8(CHANGE_FORMAT);
    out.bytes(actor.bytes);
    out.uleb(seq);
    out.uleb(start_op);
    out.uleb(deps.size());
    for (auto const& dep : deps)
        out.bytes(dep.bytes);
    out.uleb(other_actors.size());
    for (auto const& other : other_actors)
        out.bytes(other.bytes);
}

std::size_t ops_section_offset(Change const& change)
{
    std::vector<std::uint8_t> header;
    ByteWriter out(header);
    out.uleb(change.seq);
    out.uleb(change.start_op);
    out.uleb(change.deps.size());
    out.uleb(change.other_actors.size());
    return 1 + change.actor.bytes.size() + header.size() + change.deps.size() * sizeof(ChangeHash)
        + change.other_actors.size() * sizeof(ActorId);
}

std::vector<std::uint8_t> encode_change(Change const& change)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(64 + change.deps.size() * 32 + change.ops.size() * 8);
    ByteWriter out(bytes);
    write_change_header(out, change.actor, change.seq, change.start_op, change.deps, change.other_actors);
    out.uleb(change.ops.size());
    OpWriter writer { out };
    for (auto const& op : change.ops)
        std::visit(writer, op);
    return bytes;
}

std::expected<Change, Error> decode_change(std::span<std::uint8_t const> bytes)
{
    ByteReader in(bytes);
    Change change;
    if (in.u8() != CHANGE_FORMAT)
        return std::unexpected(malformed());
    in.fixed(change.actor.bytes);
    change.seq = in.uleb();
    change.start_op = in.uleb();
    change.deps.resize(in.count(32));
    for (auto& dep : change.deps)
        in.fixed(dep.bytes);
    change.other_actors.resize(in.count(16));
    for (auto& actor : change.other_actors)
        in.fixed(actor.bytes);
    bool valid = in.ok() && change.seq >= 1 && change.start_op >= 1 && change.start_op < COUNTER_LIMIT
        && strictly_ascending(change.deps) && strictly_ascending(change.other_actors)
        && !std::binary_search(change.other_actors.begin(), change.other_actors.end(), change.actor);
    if (!valid)
        return std::unexpected(malformed());
    OpReader reader(in, change.other_actors.size() + 1, change.start_op);
    if (!reader.read(change.ops) || !in.at_end() || !reader.all_others_used())
        return std::unexpected(malformed());
    return change;
}

std::expected<std::vector<Op>, Error> decode_ops_section(std::span<std::uint8_t const> section, std::size_t actor_count,
    std::uint64_t start_op)
{
    ByteReader in(section);
    std::vector<Op> ops;
    OpReader reader(in, actor_count, start_op);
    if (!reader.read(ops) || !in.at_end())
        return std::unexpected(malformed());
    return ops;
}

ChangeHash change_hash(std::span<std::uint8_t const> bytes)
{
    static constexpr std::uint8_t prefix[] = { CHANGE_HASH_PREFIX };
    return ChangeHash { sha256({ prefix, bytes }) };
}

} // namespace vesk_doc
