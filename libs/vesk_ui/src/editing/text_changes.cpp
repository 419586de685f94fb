/*
 * Turns a before/after pair of texts into a list of edits. vesk_doc::enclosing_difference first
 * gives one edit spanning the change. When that edit both removes and inserts, the two middle
 * parts are decoded into scalars and compared with a bounded greedy edit-graph search. Its path is
 * then mapped back to byte-range edits, ordered last first with offsets into the before text. If
 * the search runs out of steps, the single enclosing edit is returned instead.
 */
#include "vesk_ui/editing/text_changes.hpp"

#include <algorithm>
#include <optional>

#include "vesk_doc/text_diff.hpp"
#include "vesk_ui/editing/utf8.hpp"

namespace vesk_ui::editing {

namespace {

// Edit-graph steps times text length that a difference may cost before it gives up.
constexpr long WORK_BUDGET = 4'000'000;
// Caps the steps searched however short the texts are.
constexpr long MAX_STEPS = 1000;

struct Scalars {
    std::vector<char32_t> values;
    std::vector<std::size_t> offsets; // byte offset of each value, then the text's size
};

Scalars decode(std::string_view text)
{
    Scalars scalars;
    for (std::size_t offset = 0; offset < text.size(); offset = next_boundary(text, offset)) {
        // Packs the raw bytes between boundaries rather than a decoded code point; only equality
        // is ever tested.
        char32_t value = 0;
        for (std::size_t at = offset; at < next_boundary(text, offset); ++at)
            value = (value << 8) | static_cast<unsigned char>(text[at]);
        scalars.values.push_back(value);
        scalars.offsets.push_back(offset);
    }
    scalars.offsets.push_back(text.size());
    return scalars;
}

struct Hunk {
    long a_start, a_end, b_start, b_end;
};

// Myers' greedy search: rounds[d][k + d] is the furthest x reached on diagonal k after d steps.
using Rounds = std::vector<std::vector<long>>;

bool goes_down(std::vector<long> const& previous, long d, long k)
{
    // Diagonal k at step d comes down from k + 1 (an insertion) at the lower edge or when k + 1
    // reached further, else right from k - 1 (a deletion); the previous round is indexed with d -
    // 1 as its offset.
    return k == -d || (k != d && previous[std::size_t(k - 1 + d - 1)] < previous[std::size_t(k + 1 + d - 1)]);
}

std::optional<Rounds> search(Scalars const& a, Scalars const& b, long max_steps)
{
    long const n = long(a.values.size());
    long const m = long(b.values.size());
    Rounds rounds;
    for (long d = 0; d <= max_steps; ++d) {
        // Round d holds 2d + 1 slots, with diagonal k at index k + d.
        std::vector<long> v(std::size_t(2 * d + 1));
        for (long k = -d; k <= d; k += 2) {
            long x = 0;
            if (d > 0) {
                auto const& previous = rounds.back();
                x = goes_down(previous, d, k) ? previous[std::size_t(k + 1 + d - 1)]
                                              : previous[std::size_t(k - 1 + d - 1)] + 1;
            }
            long y = x - k;
            // Equal scalars are followed for free along the diagonal.
            while (x < n && y < m && a.values[std::size_t(x)] == b.values[std::size_t(y)])
                ++x, ++y;
            v[std::size_t(k + d)] = x;
            // The first diagonal to reach the corner ends the search; the number of rounds minus
            // one is the edit distance.
            if (x >= n && y >= m) {
                rounds.push_back(std::move(v));
                return rounds;
            }
        }
        rounds.push_back(std::move(v));
    }
    return std::nullopt;
}

// Walks the rounds back from the end, gathering adjacent single steps into hunks, last first.
std::vector<Hunk> trace_back(Rounds const& rounds, long x, long y)
{
    std::vector<Hunk> hunks;
    for (long d = long(rounds.size()) - 1; d > 0; --d) {
        auto const& previous = rounds[std::size_t(d - 1)];
        // Each round back undoes one insertion or deletion, jumping over the run of equal scalars
        // that followed it.
        long const k = x - y;
        bool const down = goes_down(previous, d, k);
        long const prev_k = down ? k + 1 : k - 1;
        long const prev_x = previous[std::size_t(prev_k + d - 1)];
        long const prev_y = prev_x - prev_k;
        long const step_x = down ? prev_x : prev_x + 1;
        long const step_y = down ? prev_y + 1 : prev_y;
        // A step ending where the current hunk begins extends that hunk backward, so deletions and
        // insertions with no equal scalar between them form one hunk.
        bool const joins = !hunks.empty() && hunks.back().a_start == step_x && hunks.back().b_start == step_y;
        if (joins) {
            hunks.back().a_start = prev_x;
            hunks.back().b_start = prev_y;
        } else {
            hunks.push_back({ prev_x, step_x, prev_y, step_y });
        }
        x = prev_x;
        y = prev_y;
    }
    return hunks;
}

} // namespace

TextEdit enclosing_change(std::string_view before, std::string_view after)
{
    vesk_doc::TextDifference const difference = vesk_doc::enclosing_difference(before, after);
    return { difference.offset, difference.removed, std::string(after.substr(difference.offset, difference.inserted)) };
}

std::vector<TextEdit> text_changes(std::string_view before, std::string_view after)
{
    TextEdit const outer = enclosing_change(before, after);
    // Identical texts need no edits, and a pure insertion or deletion needs no search.
    if (outer.removed == 0 && outer.inserted.empty())
        return {};
    if (outer.removed == 0 || outer.inserted.empty())
        return { outer };
    Scalars const a = decode(before.substr(outer.offset, outer.removed));
    Scalars const b = decode(outer.inserted);
    long const length = long(a.values.size() + b.values.size());
    // The step limit shrinks with length: 10,000 scalars allow 400 steps, while under 4,000 the
    // cap of 1000 applies. Both parts are non-empty here, so length is never zero.
    auto const rounds = search(a, b, std::min(MAX_STEPS, WORK_BUDGET / length));
    if (!rounds)
        return { outer };
    std::vector<TextEdit> edits;
    for (Hunk const& hunk : trace_back(*rounds, long(a.values.size()), long(b.values.size()))) {
        // Hunk bounds are scalar indices; offsets maps them back to bytes, its extra final entry
        // covering a hunk that reaches the end.
        std::size_t const a_start = a.offsets[std::size_t(hunk.a_start)];
        std::size_t const b_start = b.offsets[std::size_t(hunk.b_start)];
        std::size_t const b_end = b.offsets[std::size_t(hunk.b_end)];
        edits.push_back({ outer.offset + a_start, a.offsets[std::size_t(hunk.a_end)] - a_start,
            outer.inserted.substr(b_start, b_end - b_start) });
    }
    return edits;
}

} // namespace vesk_ui::editing
