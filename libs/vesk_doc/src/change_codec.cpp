/*
 * Turns a change into its canonical bytes and back. Encoding writes the header with
 * write_change_header, then the op count and each op through OpWriter, straight into a buffer
 * sized beforehand from per-op upper bounds. The buffer is then trimmed to what was written.
 * Decoding reads the same fields in the same order with a ByteReader whose failures stick, and
 * parses the ops with OpParser. Only at the end does it reject an unknown format, a failed read,
 * trailing bytes or a change that breaks is_well_formed. A change's hash is SHA-256 over a
 * one-byte prefix followed by its canonical bytes.
 */
#include "vesk_doc/change.hpp"

#include <cstring>

#include "byte_io.hpp"
#include "change_layout.hpp"
#include "utf8.hpp"
#include "vesk_doc/sha256.hpp"

namespace vesk_doc {

namespace {

// First byte of every header; decode_change rejects any other value.
constexpr std::uint8_t CHANGE_FORMAT = 1;
/// The byte in front of the canonical bytes when hashing: a change is hashed as a typed record.
constexpr std::uint8_t CHANGE_HASH_PREFIX = 1;

// These numbers are the bytes on the wire, so renumbering them changes every encoded change and
// therefore every change hash.
enum class OpTag : std::uint8_t { Put = 0, Insert = 1, InsertText = 2, Delete = 3 };

// The three object tags must stay consecutive and in ObjKind's order: new_value adds the kind to
// NewMap, and read_new_value subtracts NewMap to get the kind back.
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

/// The most bytes a number takes as a LEB128, an op id, a string's length.
constexpr std::size_t MAX_ULEB = 10;
// An op id is a counter of up to 64 bits (10 bytes) plus an actor index that read_id limits to 32
// bits, which takes at most 5 bytes as a LEB128.
constexpr std::size_t MAX_OP_ID = MAX_ULEB + 5;

/// Writes operations into room made beforehand for max_encoded_size bytes each: a change is
/// encoded again whenever it is loaded from a snapshot, so the bytes go straight to memory.
class OpWriter {
public:
    // The pointer must address room for max_encoded_size of every op still to be written; no write
    // checks bounds.
    explicit OpWriter(std::uint8_t* out)
        : m_out(out)
    {
    }

    std::uint8_t* end() const { return m_out; }

    /// At most how many bytes an operation takes.
    static std::size_t max_encoded_size(Op const& op)
    {
        // Example: a Put with key "ab", one pred and an Int value gets 16 for tag and object, 10 +
        // 2 for the key, 10 + 15 for the preds and 1 + 10 for the value, which makes 64 bytes.
        return std::visit(
            [](auto const& typed) -> std::size_t {
                using T = std::decay_t<decltype(typed)>;
                std::size_t head = 1 + MAX_OP_ID;
                if constexpr (std::is_same_v<T, Put>)
                    return head + MAX_ULEB + typed.key.size() + MAX_ULEB + typed.pred.size() * MAX_OP_ID
                        + max_value_size(typed.value);
                else if constexpr (std::is_same_v<T, Insert>)
                    return head + MAX_OP_ID + max_value_size(typed.value);
                else if constexpr (std::is_same_v<T, InsertText>)
                    return head + MAX_OP_ID + MAX_ULEB + typed.text.size();
                else
                    return head + MAX_ULEB + typed.elements.size() * (MAX_OP_ID + MAX_ULEB);
            },
            op);
    }

    void uleb(std::uint64_t value) { m_out = put_uleb(m_out, value); }

    void operator()(Put const& put)
    {
        tag(OpTag::Put);
        id(put.object);
        string(put.key);
        uleb(put.pred.size());
        for (auto pred : put.pred)
            id(pred);
        new_value(put.value);
    }
    void operator()(Insert const& insert)
    {
        tag(OpTag::Insert);
        id(insert.object);
        id(insert.after);
        new_value(insert.value);
    }
    void operator()(InsertText const& insert)
    {
        tag(OpTag::InsertText);
        id(insert.object);
        id(insert.after);
        string(insert.text);
    }
    void operator()(Delete const& erase)
    {
        tag(OpTag::Delete);
        id(erase.object);
        uleb(erase.elements.size());
        for (auto const& run : erase.elements) {
            id(run.first);
            uleb(run.length);
        }
    }

private:
    // Every value is a tag plus at most one LEB128. Only a string adds its bytes, and an object
    // kind actually uses just the tag byte.
    static std::size_t max_value_size(NewValue const& value)
    {
        auto const* scalar = std::get_if<Scalar>(&value);
        auto const* text = scalar ? std::get_if<std::string>(scalar) : nullptr;
        return 1 + MAX_ULEB + (text ? text->size() : 0);
    }

    template <class Tag> void tag(Tag value) { *m_out++ = static_cast<std::uint8_t>(value); }

    // Counter first, then actor: read_id reads them in this order.
    void id(OpId id)
    {
        uleb(id.counter);
        uleb(id.actor);
    }

    void string(std::string_view text)
    {
        uleb(text.size());
        // memcpy is undefined with a null pointer even for zero bytes, and an empty view may carry
        // one.
        if (!text.empty())
            std::memcpy(m_out, text.data(), text.size());
        m_out += text.size();
    }

    void new_value(NewValue const& value)
    {
        // A new object is written as a single tag byte with no payload.
        if (auto const* kind = std::get_if<ObjKind>(&value)) {
            *m_out++ = static_cast<std::uint8_t>(ValueTag::NewMap) + static_cast<std::uint8_t>(*kind);
            return;
        }
        auto const& scalar = std::get<Scalar>(value);
        if (auto const* text = std::get_if<std::string>(&scalar)) {
            tag(ValueTag::String);
            string(*text);
        } else if (auto const* number = std::get_if<std::int64_t>(&scalar)) {
            tag(ValueTag::Int);
            // Zigzag keeps small negative numbers short: -1 becomes 1 and 1 becomes 2, one byte
            // each.
            uleb(ByteWriter::zigzag(*number));
        } else if (auto const* number = std::get_if<std::uint64_t>(&scalar)) {
            tag(ValueTag::Uint);
            uleb(*number);
        } else {
            // A bool has no payload; its value is the tag itself.
            tag(std::get<bool>(scalar) ? ValueTag::True : ValueTag::False);
        }
    }

    std::uint8_t* m_out;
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
        // Each op takes at least 3 bytes (a tag and two one-byte LEB128s for its object), so a
        // count above a third of what is left fails at once. The loop stops at the first failed
        // read.
        std::size_t count = m_in.count(3);
        ops.reserve(count);
        for (std::size_t index = 0; index < count && m_in.ok(); ++index)
            ops.push_back(read_op());
    }

private:
    Op read_op()
    {
        // An unknown tag still reads an object id before the switch falls through to fail.
        auto tag = static_cast<OpTag>(m_in.u8());
        OpId object = read_id();
        switch (tag) {
        case OpTag::Put: {
            Put put { object, std::string(m_in.string()), {}, {} };
            // Each pred is an op id of at least 2 bytes, which bounds this count.
            put.pred.resize(m_in.count(2));
            for (auto& pred : put.pred)
                pred = read_id();
            put.value = read_new_value();
            return put;
        }
        case OpTag::Insert: {
            // Braced initialisation evaluates left to right, so `after` is read before the value,
            // as OpWriter wrote them.
            Insert insert { object, read_id(), {} };
            insert.value = read_new_value();
            return insert;
        }
        case OpTag::InsertText: {
            OpId after = read_id();
            return InsertText { object, after, std::string(m_in.string()) };
        }
        case OpTag::Delete: {
            // Each run is at least 3 bytes (an op id and a length), which bounds the run count.
            Delete erase { object, std::vector<ElementRun>(m_in.count(3)) };
            for (auto& run : erase.elements) {
                run.first = read_id();
                run.length = m_in.uleb();
            }
            return erase;
        }
        }
        // The empty Delete returned here is never used, because every caller checks ok()
        // afterwards.
        m_in.fail();
        return Delete {};
    }

    OpId read_id()
    {
        std::uint64_t counter = m_in.uleb();
        std::uint64_t actor = m_in.uleb();
        // An actor index wider than 32 bits fails the read instead of being silently truncated.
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
        // Tag bytes past NewText fail the reader; the false scalar is a placeholder that callers
        // discard.
        m_in.fail();
        return Scalar(false);
    }

    ByteReader& m_in;
};

Error malformed()
{
    return { ErrorKind::Malformed, "the bytes are not a valid change" };
}

template <std::size_t N> std::uint8_t* put_fixed(std::uint8_t* out, std::array<std::uint8_t, N> const& bytes)
{
    std::memcpy(out, bytes.data(), N);
    return out + N;
}

} // namespace

// One format byte, the actor, three LEB128s of varying length and the fixed-size deps and other
// actors. For example, a seq of 200 takes 2 bytes, since 200 is at least 128.
std::size_t change_header_size(
    std::uint64_t seq, std::uint64_t start_op, std::size_t dep_count, std::size_t other_count)
{
    return 1 + sizeof(ActorId::bytes) + uleb_size(seq) + uleb_size(start_op) + uleb_size(dep_count)
        + dep_count * sizeof(ChangeHash::bytes) + uleb_size(other_count) + other_count * sizeof(ActorId::bytes);
}

// Writes exactly change_header_size bytes, in the order decode_change reads them.
std::uint8_t* write_change_header(std::uint8_t* out, ActorId const& actor, std::uint64_t seq, std::uint64_t start_op,
    std::span<ChangeHash const> deps, std::span<ActorId const> other_actors)
{
    *out++ = CHANGE_FORMAT;
    out = put_fixed(out, actor.bytes);
    out = put_uleb(out, seq);
    out = put_uleb(out, start_op);
    out = put_uleb(out, deps.size());
    for (auto const& dep : deps)
        out = put_fixed(out, dep.bytes);
    out = put_uleb(out, other_actors.size());
    for (auto const& other : other_actors)
        out = put_fixed(out, other.bytes);
    return out;
}

std::size_t ops_section_offset(Change const& change)
{
    return change_header_size(change.seq, change.start_op, change.deps.size(), change.other_actors.size());
}

void encode_change_into(Change const& change, std::vector<std::uint8_t>& bytes)
{
    // The header, up to 10 bytes for the op count, and each op's upper bound together give the
    // most the change can take.
    std::size_t room = ops_section_offset(change) + MAX_ULEB;
    for (auto const& op : change.ops)
        room += OpWriter::max_encoded_size(op);
    // A reused buffer keeps its capacity, so repeated encodes avoid reallocating once it is large
    // enough.
    bytes.resize(room);
    OpWriter writer(
        write_change_header(bytes.data(), change.actor, change.seq, change.start_op, change.deps, change.other_actors));
    writer.uleb(change.ops.size());
    for (auto const& op : change.ops)
        std::visit(writer, op);
    // Trims the slack left by the upper bounds down to the bytes actually written.
    bytes.resize(static_cast<std::size_t>(writer.end() - bytes.data()));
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
    // The format byte is only remembered here. Parsing carries on regardless, and the result is
    // judged once at the end.
    bool known_format = in.u8() == CHANGE_FORMAT;
    in.fixed(change.actor.bytes);
    change.seq = in.uleb();
    change.start_op = in.uleb();
    // Counts are bounded by what is left at 32 bytes per dep and 16 per actor, so a forged count
    // cannot make resize allocate far beyond the input.
    change.deps.resize(in.count(32));
    for (auto& dep : change.deps)
        in.fixed(dep.bytes);
    change.other_actors.resize(in.count(16));
    for (auto& actor : change.other_actors)
        in.fixed(actor.bytes);
    OpParser(in).read(change.ops);
    // Requiring the reader to be at its end rejects trailing bytes. is_well_formed then checks the
    // rules the parser does not, such as ascending deps and references to earlier ops.
    if (!known_format || !in.ok() || !in.at_end() || !is_well_formed(change))
        return std::unexpected(malformed());
    return change;
}

std::expected<std::vector<Op>, Error> decode_ops_section(std::span<std::uint8_t const> section)
{
    ByteReader in(section);
    std::vector<Op> ops;
    OpParser(in).read(ops);
    // Only the shape is checked here, not is_well_formed; the section is expected to come from a
    // change that was already validated.
    if (!in.ok() || !in.at_end())
        return std::unexpected(malformed());
    return ops;
}

ChangeHash change_hash(std::span<std::uint8_t const> bytes)
{
    // The hash covers the prefix byte followed by the canonical bytes, so the same bytes hashed as
    // another kind of record give a different hash.
    static constexpr std::uint8_t prefix[] = { CHANGE_HASH_PREFIX };
    return ChangeHash { sha256({ prefix, bytes }) };
}

} // namespace vesk_doc
