// JSON is laid out by its tokens alone, never parsed into a tree: it works on a value cut at
// the text limit, on numbers no double holds, and in one pass over a megabyte.
#include "value_view.hpp"

#include <variant>

#include "overloaded.hpp"

namespace db_client {

namespace {

// Spaces per JSON nesting level.
constexpr std::size_t INDENT = 2;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Adds "s" unless the count is exactly one: 1 gives "1 byte", 0 gives "0 bytes".
std::string count_text(std::size_t count, std::string_view unit)
{
    return std::to_string(count) + " " + std::string(unit) + (count == 1 ? "" : "s");
}

// Exact bytes below 10 KiB; from 10240 on, whole KiB rounded down, so 16383 bytes reads "15 KiB".
std::string size_text(std::size_t bytes)
{
    if (bytes < 10 * 1024)
        return count_text(bytes, "byte");
    return std::to_string(bytes / 1024) + " KiB";
}

std::size_t character_count(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

/// Builds lines of styled runs over one text buffer.
class Layout {
public:
    // The view starts with one empty line so that every run belongs to a line; each run records
    // its byte span in the one shared text buffer.
    explicit Layout(ValueView& view)
        : m_view(view)
    {
        m_view.lines.push_back({});
    }

    void run(std::string_view piece, ValueStyle style)
    {
        // Empty pieces are dropped, so no zero-length run is stored; an indent of 0 therefore adds
        // no run.
        if (piece.empty())
            return;
        m_view.runs.push_back({ m_view.text.size(), piece.size(), style });
        m_view.text.append(piece);
        ++m_view.lines.back().run_count;
    }

    void new_line(std::size_t indent)
    {
        // The new line's runs start at the current run count, which keeps each line's runs
        // contiguous.
        m_view.lines.push_back({ m_view.runs.size(), 0 });
        run(std::string(indent * INDENT, ' '), ValueStyle::Plain);
    }

private:
    ValueView& m_view;
};

void lay_out_plain(ValueView& view, std::string_view text)
{
    Layout layout(view);
    std::size_t start = 0;
    // The index runs up to text.size() inclusive so the last segment is emitted even without a
    // trailing newline. A trailing '\r' is dropped so CRLF breaks once. "a\r\nb" gives "a" and
    // "b"; "a\n" gives "a" and an empty line.
    for (std::size_t index = 0; index <= text.size(); ++index) {
        if (index < text.size() && text[index] != '\n')
            continue;
        std::string_view line = text.substr(start, index - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        layout.run(line, ValueStyle::Plain);
        if (index < text.size())
            layout.new_line(0);
        start = index + 1;
    }
}

/// End of the string token that opens at `start` (just past its closing quote, or the text's end).
std::size_t string_end(std::string_view text, std::size_t start)
{
    // The byte after a backslash is skipped so an escaped quote does not end the string; an
    // unterminated string, as in a cut value, runs to the text's end.
    for (std::size_t index = start + 1; index < text.size(); ++index) {
        if (text[index] == '\\')
            ++index;
        else if (text[index] == '"')
            return index + 1;
    }
    return text.size();
}

void lay_out_json(ValueView& view, std::string_view text)
{
    Layout layout(view);
    // depth counts open brackets, and in_object says for each whether it is an object, so after a
    // comma inside an object the next string is styled as a key. Stray closers never take depth or
    // the stack below empty. {"a":[1,2]} becomes: {, then   "a": [, then     1, then     2, then
    // ], then }.
    std::size_t depth = 0;
    // After an opening bracket the next token starts a new line, unless it closes an empty one.
    bool opened = false;
    bool expect_key = false;
    std::vector<bool> in_object;
    for (std::size_t index = 0; index < text.size();) {
        char const c = text[index];
        if (is_space(c)) {
            ++index;
            continue;
        }
        bool const closing = c == '}' || c == ']';
        // The break after an opening bracket waits for the next token, so a bracket that closes at
        // once stays on the same line and "{}" or "[]" prints inline.
        if (opened) {
            opened = false;
            if (closing) {
                layout.run(text.substr(index, 1), ValueStyle::Punctuation);
                if (depth > 0)
                    --depth;
                if (!in_object.empty())
                    in_object.pop_back();
                ++index;
                continue;
            }
            layout.new_line(depth);
        }
        if (c == '{' || c == '[') {
            layout.run(text.substr(index, 1), ValueStyle::Punctuation);
            ++depth;
            in_object.push_back(c == '{');
            expect_key = c == '{';
            opened = true;
            ++index;
        } else if (closing) {
            if (depth > 0)
                --depth;
            if (!in_object.empty())
                in_object.pop_back();
            // A closing bracket goes on its own line, indented at the depth outside it.
            layout.new_line(depth);
            layout.run(text.substr(index, 1), ValueStyle::Punctuation);
            ++index;
        } else if (c == ',') {
            layout.run(",", ValueStyle::Punctuation);
            layout.new_line(depth);
            expect_key = !in_object.empty() && in_object.back();
            ++index;
        } else if (c == ':') {
            // Source whitespace is skipped throughout, so the space after the colon is the
            // layout's own.
            layout.run(": ", ValueStyle::Punctuation);
            expect_key = false;
            ++index;
        } else if (c == '"') {
            std::size_t const end = string_end(text, index);
            layout.run(text.substr(index, end - index), expect_key ? ValueStyle::Key : ValueStyle::String);
            index = end;
        } else {
            // Any other token runs up to whitespace or a structural character; a lone character
            // that ends at once counts as one byte, so the loop always moves on. true, false and
            // null become Literal, and anything else is styled Number without being checked.
            std::size_t end = index;
            while (end < text.size() && !is_space(text[end]) && std::string_view(",:{}[]\"").find(text[end]) == std::string_view::npos)
                ++end;
            if (end == index)
                end = index + 1;
            std::string_view const token = text.substr(index, end - index);
            bool const literal = token == "true" || token == "false" || token == "null";
            layout.run(token, literal ? ValueStyle::Literal : ValueStyle::Number);
            index = end;
        }
    }
}

} // namespace

std::string ValueView::line_text(std::size_t line) const
{
    std::string out;
    // lines.at throws std::out_of_range for a line past the last.
    ValueLine const& shown = lines.at(line);
    for (std::size_t index = shown.first_run; index < shown.first_run + shown.run_count; ++index)
        out.append(text, runs[index].begin, runs[index].length);
    return out;
}

bool looks_like_json(std::string_view text, bool was_cut)
{
    // Only ASCII whitespace is trimmed, and only the outer brackets are checked, never the inside.
    // An uncut "[1, 2" is not JSON, but with was_cut it is.
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    if (text.empty() || (text.front() != '{' && text.front() != '['))
        return false;
    return was_cut || text.back() == (text.front() == '{' ? '}' : ']');
}

ValueView make_value_view(CellValue const& cell, ValueKind kind)
{
    ValueView view;
    std::visit(Overloaded {
                   [&](NullCell) {
                       view.description = "NULL";
                       lay_out_plain(view, "NULL");
                   },
                   [&](std::int64_t value) {
                       view.description = "integer";
                       lay_out_plain(view, cell_display_text(value));
                   },
                   [&](double value) {
                       view.description = "floating point";
                       lay_out_plain(view, cell_display_text(value));
                   },
                   [&](std::string const& text) {
                       std::string_view value = text;
                       // A value counts as cut only when it ends with TEXT_CUT_MARK and is at
                       // least TEXT_VALUE_LIMIT long, so a short text that happens to end with the
                       // mark stays whole. The mark is removed before counting and layout.
                       bool const cut = value.ends_with(TEXT_CUT_MARK) && value.size() >= TEXT_VALUE_LIMIT;
                       if (cut) {
                           value.remove_suffix(TEXT_CUT_MARK.size());
                           view.note = "Cut at 16 KiB: the database holds more; shown is its beginning.";
                       }
                       // Decimal columns are checked first so their text is never laid out as
                       // JSON; JSON is described by bytes, other text by characters.
                       if (kind == ValueKind::Decimal) {
                           view.description = "decimal · " + count_text(character_count(value), "character");
                           lay_out_plain(view, value);
                       } else if (looks_like_json(value, cut)) {
                           view.description = "JSON · " + size_text(value.size());
                           lay_out_json(view, value);
                       } else {
                           view.description = "text · " + count_text(character_count(value), "character");
                           lay_out_plain(view, value);
                       }
                   },
                   [&](BinaryCell const& binary) {
                       view.description = "binary · " + count_text(binary.byte_count, "byte");
                       view.note = "Binary values are shown by their length.";
                       lay_out_plain(view, cell_display_text(binary));
                   },
               },
        cell);
    return view;
}

} // namespace db_client
