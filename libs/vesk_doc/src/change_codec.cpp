#include "vesk_doc/change.hpp"

#include "byte_io.hpp"
#include "change_layout.hpp"
#include "utf8.hpp"
#include "vesk_doc/sha256.hpp"

namespace vesk_doc {

namespace {

constexpr std::uint8_t CHANGE_FORMAT = 1;
/// The byte in front of the canonical bytes when hashing: a change is hashed as a typed record.
constexpr std::uint8_t CHANGE_HASH_PREFIX = 1;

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
    if (auto const* text = std::get_if<std::string>(&scalar)) {
        out.u8(static_cast<std::uint8_t>(ValueTag::String));
        out.string(*text);
    } else if (auto const* number = std::get_if<std::int64_t>(&scalar)) {
        out.u8(static_cast<std::uint8_t>(ValueTag::Int));
        out.sleb(*number);
    } else if (auto const* number = std::get_if<std::uint64_t>(&scalar)) {
        out.u8(static_cast<std::uint8_t>(ValueTag::Uint));
        out.uleb(*number);
    } else {
        out.u8(static_cast<std::uint8_t>(std::get<bool>(scalar) ? ValueTag::True : ValueTag::False));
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

/// Reads the shape of operations; whether they make sense is is_well_formed's question.
class OpParser {
public:
    explicit OpParser(ByteReader& in)
        : m_in(in)
    {
    }

    void read(std::vector<Op>& ops)
    {
        std::size_t count = m_in.count(3);
        ops.reserve(count);
        for (std::size_t index = 0; index < count && m_in.ok(); ++index)
            ops.push_back(read_op());
    }

private:
    Op read_op()
    {
        auto tag = static_cast<OpTag>(m_in.u8());
        OpId object = read_id();
        switch (tag) {
        case OpTag::Put: {
            Put put { object, std::string(m_in.string()), {}, {} };
            put.pred.resize(m_in.count(2));
            for (auto& pred : put.pred)
                pred = read_id();
            put.value = read_new_value();
            return put;
        }
        case OpTag::Insert: {
            Insert insert { object, read_id(), {} };
            insert.value = read_new_value();
            return insert;
        }
        case OpTag::InsertText: {
            OpId after = read_id();
            return InsertText { object, after, std::string(m_in.string()) };
        }
        case OpTag::Delete: {
            Delete erase { object, std::vector<ElementRun>(m_in.count(3)) };
            for (auto& run : erase.elements) {
                run.first = read_id();
                run.length = m_in.uleb();
            }
            return erase;
        }
        }
        m_in.fail();
        return Delete {};
    }

    OpId read_id()
    {
        std::uint64_t counter = m_in.uleb();
        std::uint64_t actor = m_in.uleb();
        if (actor > UINT32_MAX)
            m_in.fail();
        return { counter, static_cast<std::uint32_t>(actor) };
    }

    NewValue read_new_value()
    {
        auto tag = static_cast<ValueTag>(m_in.u8());
        switch (tag) {
        case ValueTag::String:
            return Scalar(std::string(m_in.string()));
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

    ByteReader& m_in;
};

Error malformed()
{
    return { ErrorKind::Malformed, "the bytes are not a valid change" };
}

std::size_t uleb_size(std::uint64_t value)
{
    std::size_t size = 1;
    for (; value >= 0x80; value >>= 7)
        ++size;
    return size;
}

} // namespace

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
    return 1 + sizeof(ActorId::bytes) + uleb_size(change.seq) + uleb_size(change.start_op)
        + uleb_size(change.deps.size()) + change.deps.size() * sizeof(ChangeHash::bytes)
        + uleb_size(change.other_actors.size()) + change.other_actors.size() * sizeof(ActorId::bytes);
}

void encode_change_into(Change const& change, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    ByteWriter out(bytes);
    write_change_header(out, change.actor, change.seq, change.start_op, change.deps, change.other_actors);
    out.uleb(change.ops.size());
    OpWriter writer { out };
    for (auto const& op : change.ops)
        std::visit(writer, op);
}

std::vector<std::uint8_t> encode_change(Change const& change)
{
    std::vector<std::uint8_t> bytes;
    encode_change_into(change, bytes);
    return bytes;
}

std::expected<Change, Error> decode_change(std::span<std::uint8_t const> bytes)
{
    ByteReader in(bytes);
    Change change;
    bool known_format = in.u8() == CHANGE_FORMAT;
    in.fixed(change.actor.bytes);
    change.seq = in.uleb();
    change.start_op = in.uleb();
    change.deps.resize(in.count(32));
    for (auto& dep : change.deps)
        in.fixed(dep.bytes);
    change.other_actors.resize(in.count(16));
    for (auto& actor : change.other_actors)
        in.fixed(actor.bytes);
    OpParser(in).read(change.ops);
    if (!known_format || !in.ok() || !in.at_end() || !is_well_formed(change))
        return std::unexpected(malformed());
    return change;
}

std::expected<std::vector<Op>, Error> decode_ops_section(std::span<std::uint8_t const> section)
{
    ByteReader in(section);
    std::vector<Op> ops;
    OpParser(in).read(ops);
    if (!in.ok() || !in.at_end())
        return std::unexpected(malformed());
    return ops;
}

ChangeHash change_hash(std::span<std::uint8_t const> bytes)
{
    static constexpr std::uint8_t prefix[] = { CHANGE_HASH_PREFIX };
    return ChangeHash { sha256({ prefix, bytes }) };
}

} // namespace vesk_doc
