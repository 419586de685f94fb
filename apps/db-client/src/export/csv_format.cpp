#include "csv_format.hpp"

#include <variant>

namespace db_client {

namespace {

/// Tab, line feed, form feed, carriage return, space, and every other control character.
bool is_skipped_before_formula(char character)
{
    auto const byte = static_cast<unsigned char>(character);
    return byte <= 0x20 || byte == 0x7F;
}

template<class Field, class Append>
void append_record(std::string& out, std::span<Field const> fields, Append append)
{
    bool first = true;
    for (auto const& field : fields) {
        if (!first)
            out.push_back(',');
        first = false;
        append(out, field);
    }
    out.push_back('\n');
}

} // namespace

bool needs_formula_guard(std::string_view text)
{
    for (char const character : text) {
        if (is_skipped_before_formula(character))
            continue;
        return character == '=' || character == '+' || character == '-' || character == '@';
    }
    return false;
}

void append_csv_field(std::string& out, std::string_view text)
{
    out.push_back('"');
    if (needs_formula_guard(text))
        out.push_back('\'');
    std::size_t start = 0;
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', start)) {
        out.append(text.substr(start, quote + 1 - start));
        out.push_back('"');
        start = quote + 1;
    }
    out.append(text.substr(start));
    out.push_back('"');
}

void append_csv_record(std::string& out, std::span<std::string const> fields)
{
    append_record(out, fields, [](std::string& target, std::string const& field) { append_csv_field(target, field); });
}

void append_csv_record(std::string& out, std::span<CellValue const> cells)
{
    append_record(out, cells, [](std::string& target, CellValue const& cell) {
        // A text cell's display text is the text itself: no copy needed.
        if (auto const* text = std::get_if<std::string>(&cell))
            append_csv_field(target, *text);
        else
            append_csv_field(target, cell_display_text(cell));
    });
}

} // namespace db_client
