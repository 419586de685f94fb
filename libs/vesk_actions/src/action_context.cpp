/*
 * Turns a code identifier into a sentence-case label. words_of splits the identifier at separators
 * and at case changes, and humanize_identifier joins the words with single spaces. It lowercases
 * every word except acronyms and then capitalizes the first character. Only ASCII letters are
 * treated as letters; other bytes pass through unchanged.
 */
#include "vesk_actions/context/action_context.hpp"

#include <vector>

namespace vesk_actions::context {

namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

/// Splits at separators and at case changes: "ExportCSVFile" gives Export, CSV, File.
std::vector<std::string> words_of(std::string_view identifier)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t index = 0; index < identifier.size(); ++index) {
        char const c = identifier[index];
        if (c == '_' || c == '-' || c == ' ' || c == '.') {
            if (!word.empty())
                words.push_back(std::move(word)), word.clear();
            continue;
        }
        // A capital starts a new word after a lowercase letter or digit, so "query2Now" splits
        // before N. Inside a run of capitals it starts one only when a lowercase letter follows,
        // so in "CSVFile" the F splits while S and V do not.
        bool const starts_word = !word.empty() && is_upper(c)
            && (is_lower(word.back()) || is_digit(word.back())
                || (index + 1 < identifier.size() && is_lower(identifier[index + 1])));
        if (starts_word)
            words.push_back(std::move(word)), word.clear();
        word.push_back(c);
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// Two or more characters with no lowercase letter count as an acronym, so "CSV" keeps its case
// while a lone "X" is lowered.
bool is_acronym(std::string const& word)
{
    if (word.size() < 2)
        return false;
    for (char c : word)
        if (is_lower(c))
            return false;
    return true;
}

} // namespace

std::string humanize_identifier(std::string_view identifier)
{
    std::string label;
    for (auto const& word : words_of(identifier)) {
        if (!label.empty())
            label.push_back(' ');
        for (char c : word)
            label.push_back(is_acronym(word) ? c : to_lower(c));
    }
    // Only the first byte is raised, e.g. "runQuery2Now" becomes "Run query2 now".
    if (!label.empty())
        label[0] = to_upper(label[0]);
    return label;
}

} // namespace vesk_actions::context
