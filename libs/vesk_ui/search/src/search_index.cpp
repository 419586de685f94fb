/*
 * Builds the search index and ranks its entries against a query. build_search_index checks the
 * ids, normalises each entry's text and title, and sorts entry positions by title. index_words
 * then makes a sorted word dictionary, one ascending posting list of entries per word (all in one
 * array, sliced by word_starts) and a map from each gram to the words that hold it. rank_matches
 * gives every entry a tier per query word and keeps its worst tier across the words. It then lifts
 * entries whose whole title matches and buckets entries by tier in entry order. Only when too few
 * entries match does it add entries holding words one or two edits away.
 */
#include "search_index.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "vesk_ui/search/provider/search_text.hpp"

namespace vesk_ui::search::provider {

namespace {

/// Rank tiers, best first.
enum Tier : std::uint8_t { ExactTitle, ExactWord, TitlePrefix, WordPrefix, Substring, Typo, NoMatch };

/// Indexes of the words starting with `prefix`.
std::vector<std::uint32_t> words_with_prefix(SearchIndex const& index, std::string_view prefix)
{
    // Binary search over the sorted dictionary finds the first word not below the prefix. Every
    // word with that prefix follows contiguously, so the scan stops at the first word that lacks
    // it.
    auto first = std::lower_bound(index.words.begin(), index.words.end(), prefix,
        [](std::string const& word, std::string_view value) { return std::string_view(word) < value; });
    std::vector<std::uint32_t> found;
    for (auto it = first; it != index.words.end() && std::string_view(*it).starts_with(prefix); ++it)
        found.push_back(static_cast<std::uint32_t>(it - index.words.begin()));
    return found;
}

/// Indexes of the words holding every gram of `part`; with `exact`, only those containing it.
std::vector<std::uint32_t> words_with_grams(SearchIndex const& index, std::string_view part, bool exact)
{
    std::vector<std::uint32_t> found;
    bool first = true;
    // Intersects the word lists of each gram in turn; these lists ascend by word rank, as
    // set_intersection needs. A gram that no word holds ends the search with nothing at once.
    for (auto gram : index_grams(part)) {
        auto holders = index.grams.find(gram);
        if (holders == index.grams.end())
            return {};
        if (first) {
            found = holders->second;
            first = false;
            continue;
        }
        std::vector<std::uint32_t> both;
        std::set_intersection(found.begin(), found.end(), holders->second.begin(), holders->second.end(),
            std::back_inserter(both));
        found.swap(both);
    }
    // Holding every gram is not enough: "abaxbab" holds both grams of "abab" but not "abab"
    // itself.
    if (exact)
        std::erase_if(found, [&](std::uint32_t word) { return index.words[word].find(part) == std::string::npos; });
    return found;
}

/// The entries holding any of the given words, ascending, once each.
std::vector<std::uint32_t> entries_of(SearchIndex const& index, std::vector<std::uint32_t> const& words)
{
    // One word's posting slice is already ascending and without repeats, so only several words
    // need the sort and the removal of duplicates.
    std::vector<std::uint32_t> found;
    for (auto word : words)
        found.insert(found.end(), index.postings.begin() + index.word_starts[word],
            index.postings.begin() + index.word_starts[word + 1]);
    if (words.size() > 1) {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    return found;
}

/// Optimal string alignment distance, stopping early once it exceeds `limit`.
std::size_t typo_distance(std::string_view a, std::string_view b, std::size_t limit)
{
    // A length gap larger than the limit needs at least that many insertions, so the table is
    // skipped.
    if (a.size() > b.size() + limit || b.size() > a.size() + limit)
        return limit + 1;
    // Three rolling rows; before is two rows back and is read only by the transposition step.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t column = 0; column <= b.size(); ++column)
        previous[column] = column;
    for (std::size_t row = 1; row <= a.size(); ++row) {
        current[0] = row;
        std::size_t row_best = current[0];
        for (std::size_t column = 1; column <= b.size(); ++column) {
            std::size_t const cost = a[row - 1] == b[column - 1] ? 0 : 1;
            current[column] = std::min({ previous[column] + 1, current[column - 1] + 1, previous[column - 1] + cost });
            // Swapping two neighbouring bytes counts as one edit, so "form" and "from" are at
            // distance 1.
            if (row > 1 && column > 1 && a[row - 1] == b[column - 2] && a[row - 2] == b[column - 1])
                current[column] = std::min(current[column], before[column - 2] + 1);
            row_best = std::min(row_best, current[column]);
        }
        // Stops as soon as every cell of a row exceeds the limit, answering limit + 1 just as the
        // length check does.
        if (row_best > limit)
            return limit + 1;
        before.swap(previous);
        previous.swap(current);
    }
    // After the final swap, previous holds the last row.
    return previous[b.size()];
}

/// The best tier each entry reaches for one query word, NoMatch where it lacks the word.
std::vector<std::uint8_t> tiers_for_word(SearchIndex const& index, std::string const& query_word)
{
    std::vector<std::uint8_t> tiers(index.entries.size(), NoMatch);
    // Query words of three or more bytes match anywhere inside a word through its grams. Shorter
    // words have no grams, so they match only at word starts: "id" finds "id" and "idx" but not
    // "paid".
    auto const matching = query_word.size() >= 3 ? words_with_grams(index, query_word, true) : words_with_prefix(index, query_word);
    for (auto word : matching) {
        std::string_view const text = index.words[word];
        // For the query word "cust", the word "customers" gives WordPrefix and "oldcustomers"
        // gives Substring.
        Tier const tier = text == query_word ? ExactWord : text.starts_with(query_word) ? WordPrefix : Substring;
        for (auto offset = index.word_starts[word]; offset < index.word_starts[word + 1]; ++offset) {
            auto& best = tiers[index.postings[offset]];
            // An entry keeps the best tier over all its words; a lower enum value is a better
            // tier.
            best = std::min<std::uint8_t>(best, tier);
        }
    }
    return tiers;
}

/// Raises matching entries whose title is the query, or starts with it.
void promote_titles(SearchIndex const& index, std::string_view query, std::vector<std::uint8_t>& tiers)
{
    // by_title is sorted by normalised title, so the titles starting with the query lie together
    // from the lower bound onward. The whole normalised query is compared here, spaces included,
    // not one word of it.
    auto first = std::lower_bound(index.by_title.begin(), index.by_title.end(), query,
        [&](std::uint32_t position, std::string_view value) { return std::string_view(index.entries[position].title) < value; });
    for (auto it = first; it != index.by_title.end(); ++it) {
        std::string_view const title = index.entries[*it].title;
        if (!title.starts_with(query))
            break;
        auto& tier = tiers[*it];
        // Only entries already matched by every query word are lifted; a title match alone brings
        // no entry in.
        if (tier != NoMatch)
            tier = std::min<std::uint8_t>(tier, title == query ? ExactTitle : TitlePrefix);
    }
}

/// Entries with a word one edit away from the query word (two for long words), for when the
/// exact tiers find too little. Only words sharing a gram with it are measured.
std::vector<std::uint32_t> typo_matches(SearchIndex const& index, std::vector<std::string> const& query_words)
{
    // Only single-word queries of three or more bytes are tried. From eight bytes two edits are
    // allowed, so "quantiy" (seven bytes) allows one.
    if (query_words.size() != 1 || query_words.front().size() < 3)
        return {};
    auto const& query_word = query_words.front();
    std::size_t const limit = query_word.size() >= 8 ? 2 : 1;
    std::vector<std::uint32_t> close;
    for (auto gram : index_grams(query_word)) {
        if (auto holders = index.grams.find(gram); holders != index.grams.end())
            close.insert(close.end(), holders->second.begin(), holders->second.end());
    }
    std::sort(close.begin(), close.end());
    close.erase(std::unique(close.begin(), close.end()), close.end());
    // Keeps the words within the edit limit, then maps them to their entries.
    std::erase_if(close, [&](std::uint32_t word) { return typo_distance(query_word, index.words[word], limit) > limit; });
    return entries_of(index, close);
}

/// Fills the word dictionary, the postings and the grams from the entries' words.
void index_words(SearchIndex& index)
{
    // First ids in order of appearance, then the sorted dictionary and a map from id to rank.
    std::unordered_map<std::string_view, std::uint32_t> ids;
    std::vector<std::string_view> by_id;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> occurrences; // (word id, entry)
    for (std::uint32_t position = 0; position < index.entries.size(); ++position) {
        // The string_views kept in ids and by_id point into the entries' normalised texts, which
        // stay in place while this function runs.
        std::string_view const text = index.entries[position].text;
        std::size_t const entry_start = occurrences.size();
        for (auto span : index.entries[position].words) {
            auto [it, added] = ids.try_emplace(text.substr(span.offset, span.length), static_cast<std::uint32_t>(by_id.size()));
            if (added)
                by_id.push_back(it->first);
            // Only this entry's occurrences are searched, so a word repeated in one text, as
            // "table" in "public table_0_customers table", is posted once for that entry.
            if (std::find(occurrences.begin() + entry_start, occurrences.end(), std::pair { it->second, position })
                == occurrences.end())
                occurrences.emplace_back(it->second, position);
        }
    }
    std::vector<std::uint32_t> sorted_ids(by_id.size());
    for (std::uint32_t id = 0; id < sorted_ids.size(); ++id)
        sorted_ids[id] = id;
    // Ordering ids by text gives the dictionary order that words_with_prefix's binary search
    // relies on; rank_of maps each id to its place.
    std::sort(sorted_ids.begin(), sorted_ids.end(), [&](auto a, auto b) { return by_id[a] < by_id[b]; });
    std::vector<std::uint32_t> rank_of(by_id.size());
    index.words.reserve(by_id.size());
    for (std::uint32_t rank = 0; rank < sorted_ids.size(); ++rank) {
        rank_of[sorted_ids[rank]] = rank;
        index.words.emplace_back(by_id[sorted_ids[rank]]);
    }
    // Counting sort by word: entries were visited in order, so each posting list ascends.
    index.word_starts.assign(index.words.size() + 1, 0);
    // Counts are stored one slot ahead, so after the running sums word w's postings lie in
    // word_starts[w] up to word_starts[w + 1]: counts 2, 1, 3 give starts 0, 2, 3, 6.
    for (auto const& [id, position] : occurrences)
        ++index.word_starts[rank_of[id] + 1];
    for (std::size_t word = 0; word < index.words.size(); ++word)
        index.word_starts[word + 1] += index.word_starts[word];
    index.postings.resize(occurrences.size());
    // fill holds the next free posting slot for each word.
    std::vector<std::uint32_t> fill(index.word_starts.begin(), index.word_starts.end() - 1);
    for (auto const& [id, position] : occurrences)
        index.postings[fill[rank_of[id]]++] = position;
    // Words are visited in rank order, so each gram's word list ascends, as words_with_grams'
    // intersection needs.
    for (std::uint32_t word = 0; word < index.words.size(); ++word)
        for (auto gram : index_grams(index.words[word]))
            index.grams[gram].push_back(word);
}

} // namespace

std::expected<SearchIndex, SearchCatalogError> build_search_index(std::vector<SearchEntry> entries, std::uint64_t generation)
{
    // An empty id, or the first repeated one, fails the whole build before any indexing.
    std::unordered_set<std::string_view> ids;
    ids.reserve(entries.size());
    for (auto const& entry : entries) {
        if (entry.id.empty())
            return std::unexpected(SearchCatalogError { "search entry without an id" });
        if (!ids.insert(entry.id).second)
            return std::unexpected(SearchCatalogError { "duplicate search entry id: " + entry.id });
    }
    SearchIndex index;
    index.generation = generation;
    index.entries.reserve(entries.size());
    for (auto& entry : entries) {
        // The text and the title are normalised like the query. The title is used only for the
        // title tiers.
        std::string text = normalize_search_text(entry.search_text);
        auto words = word_spans(text);
        index.entries.push_back(
            { std::move(text), normalize_search_text(entry.result.title), std::move(words), std::move(entry.result) });
    }
    index.by_title.resize(index.entries.size());
    for (std::uint32_t position = 0; position < index.by_title.size(); ++position)
        index.by_title[position] = position;
    // A stable sort keeps the given entry order among equal titles.
    std::stable_sort(index.by_title.begin(), index.by_title.end(),
        [&](auto a, auto b) { return index.entries[a].title < index.entries[b].title; });
    index_words(index);
    return index;
}

std::vector<std::uint32_t> rank_matches(SearchIndex const& index, std::string_view normalized_query, std::size_t wanted)
{
    // A query with no words matches nothing.
    auto const query_words = index_tokens(normalized_query);
    if (query_words.empty())
        return {};
    // An entry ranks by its weakest query word; all words must be there.
    std::vector<std::uint8_t> tiers = tiers_for_word(index, query_words.front());
    // An entry ranks by its weakest query word: ExactWord for one word and Substring for another
    // give Substring, and NoMatch for any word leaves it unmatched.
    for (std::size_t word = 1; word < query_words.size(); ++word) {
        auto const more = tiers_for_word(index, query_words[word]);
        for (std::size_t position = 0; position < tiers.size(); ++position)
            tiers[position] = std::max(tiers[position], more[position]);
    }
    promote_titles(index, normalized_query, tiers);
    // Walking entries in order keeps equal ranks stable without sorting.
    std::array<std::vector<std::uint32_t>, NoMatch> ranked;
    std::size_t matched = 0;
    for (std::uint32_t position = 0; position < tiers.size(); ++position) {
        if (tiers[position] != NoMatch) {
            ranked[tiers[position]].push_back(position);
            ++matched;
        }
    }
    // The typo pass adds only entries that matched nothing, so no entry appears twice in the
    // order.
    if (matched < wanted) {
        for (auto position : typo_matches(index, query_words))
            if (tiers[position] == NoMatch)
                ranked[Typo].push_back(position);
    }
    std::vector<std::uint32_t> order;
    order.reserve(matched + ranked[Typo].size());
    // Joining the buckets best first gives the final order.
    for (auto const& tier : ranked)
        order.insert(order.end(), tier.begin(), tier.end());
    return order;
}

} // namespace vesk_ui::search::provider
