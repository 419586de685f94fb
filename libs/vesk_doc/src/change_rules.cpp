#include <algorithm>

#include "change_layout.hpp"
#include "utf8.hpp"

namespace vesk_doc {

namespace {

/// Counters stay below 2^63 so that every peer can hold them as signed 64-bit integers.
constexpr std::uint64_t COUNTER_LIMIT = std::uint64_t(1) << 63;

template <class T> bool strictly_ascending(std::vector<T> const& items)
{
    return std::adjacent_find(items.begin(), items.end(), [](T const& a, T const& b) { return !(a < b); })
        == items.end();
}

bool is_valid_text(std::string const& text)
{
    return utf8::count_scalars(text).has_value();
}

/// Which entries of a change's actor table its operations refer to.
class ActorsUsed {
public:
    explicit ActorsUsed(std::size_t count)
        : m_count(count)
        , m_many(count > 64 ? count : 0, false)
    {
    }

    std::size_t size() const { return m_count; }
    void mark(std::uint32_t actor)
    {
        if (m_count > 64)
            m_many[actor] = true;
        else
            m_few |= std::uint64_t(1) << actor;
    }
    /// Whether every actor but the change's own (entry 0) was referred to.
    bool all_others() const
    {
        if (m_count > 64)
            return std::all_of(m_many.begin() + 1, m_many.end(), [](bool used) { return used; });
        std::uint64_t others = m_count == 64 ? ~std::uint64_t(1) : ((std::uint64_t(1) << m_count) - 2);
        return (m_few & others) == others;
    }

private:
    std::size_t m_count;
    // Nearly every change refers to a handful of actors: a bit mask, no allocation.
    std::uint64_t m_few = 0;
    std::vector<bool> m_many;
};

/// Checks one operation, numbered `counter`, of a change; marks the actors it refers to.
class OpRules {
public:
    OpRules(std::uint64_t counter, ActorsUsed& used)
        : m_counter(counter)
        , m_used(used)
    {
    }

    bool operator()(Put const& put) const
    {
        return refers(put.object, true) && is_valid_text(put.key)
            && std::all_of(put.pred.begin(), put.pred.end(), [&](OpId id) { return refers(id, false); })
            && is_valid_value(put.value);
    }
    bool operator()(Insert const& insert) const
    {
        return is_sequence(insert.object) && refers(insert.after, true) && is_valid_value(insert.value);
    }
    bool operator()(InsertText const& insert) const
    {
        auto scalars = utf8::count_scalars(insert.text);
        return is_sequence(insert.object) && refers(insert.after, true) && scalars && *scalars > 0;
    }
    bool operator()(Delete const& erase) const
    {
        // Every element of a run must come before this operation.
        return is_sequence(erase.object) && !erase.elements.empty()
            && std::all_of(erase.elements.begin(), erase.elements.end(), [&](ElementRun const& run) {
                   return refers(run.first, false) && run.length > 0 && run.length <= m_counter - run.first.counter;
               });
    }

private:
    /// A reference to an earlier operation; counter 0 (the root, the start of a sequence) only
    /// where `may_be_start`, and then with actor 0.
    bool refers(OpId id, bool may_be_start) const
    {
        bool valid = id.actor < m_used.size() && id.counter < m_counter
            && (id.counter != 0 || (may_be_start && id.actor == 0));
        if (valid && id.counter != 0)
            m_used.mark(id.actor);
        return valid;
    }

    /// Lists and texts are never the root.
    bool is_sequence(OpId object) const { return object.counter != 0 && refers(object, false); }

    static bool is_valid_value(NewValue const& value)
    {
        auto const* scalar = std::get_if<Scalar>(&value);
        auto const* text = scalar ? std::get_if<std::string>(scalar) : nullptr;
        return !text || is_valid_text(*text);
    }

    std::uint64_t m_counter;
    ActorsUsed& m_used;
};

} // namespace

bool is_well_formed(Change const& change)
{
    bool header_ok = change.seq >= 1 && change.start_op >= 1 && change.start_op < COUNTER_LIMIT
        && strictly_ascending(change.deps) && strictly_ascending(change.other_actors)
        && !std::binary_search(change.other_actors.begin(), change.other_actors.end(), change.actor);
    if (!header_ok)
        return false;
    ActorsUsed used(change.other_actors.size() + 1);
    std::uint64_t counter = change.start_op;
    for (Op const& op : change.ops) {
        if (!std::visit(OpRules(counter, used), op))
            return false;
        std::uint64_t width = op_width(op);
        if (width >= COUNTER_LIMIT - counter)
            return false;
        counter += width;
    }
    return used.all_others();
}

std::uint64_t op_width(Op const& op)
{
    if (auto const* insert = std::get_if<InsertText>(&op))
        return utf8::count_scalars(insert->text).value_or(1);
    return 1;
}

} // namespace vesk_doc
