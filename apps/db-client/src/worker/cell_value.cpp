#include "cell_value.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace db_client {

namespace {

template<class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// clang 14 (the fuzz build) does not deduce aggregate template arguments by itself.
template<class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::string integer_text(std::int64_t value)
{
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

bool is_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

/// Length of the valid UTF-8 sequence starting at bytes[0], or 0 when it is invalid.
std::size_t valid_sequence_length(std::string_view bytes)
{
    auto const lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t code_point = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code_point = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t index = 1; index < length; ++index) {
        auto const byte = static_cast<unsigned char>(bytes[index]);
        if (!is_continuation(byte))
            return 0;
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        return 0;
    return length;
}

/// Length of the maximal prefix of an invalid sequence that could still start a character;
/// one U+FFFD replaces it (the usual "maximal subpart" rule).
std::size_t invalid_run_length(std::string_view bytes)
{
    auto const lead = static_cast<unsigned char>(bytes[0]);
    std::size_t expected = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
    std::size_t length = 1;
    while (length < expected && length < bytes.size()) {
        auto const byte = static_cast<unsigned char>(bytes[length]);
        unsigned char low = 0x80, high = 0xBF;
        if (length == 1) {
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
            else if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        if (byte < low || byte > high)
            break;
        ++length;
    }
    return length;
}

/// End of the run of ASCII bytes starting at `index`, looking no further than `limit`.
std::size_t ascii_run_end(std::string_view bytes, std::size_t index, std::size_t limit)
{
    // Eight bytes at a time: a word with no high bit set is all ASCII.
    while (index + 8 <= limit) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + index, 8);
        if (word & 0x8080808080808080ULL)
            break;
        index += 8;
    }
    while (index < limit && static_cast<unsigned char>(bytes[index]) < 0x80)
        ++index;
    return index;
}

/// Decodes until the output is longer than stop_after bytes or the input ends.
std::string decode_lossy(std::string_view bytes, std::size_t stop_after)
{
    std::string text;
    text.reserve(std::min(bytes.size(), stop_after + 4));
    std::size_t index = 0;
    while (index < bytes.size() && text.size() <= stop_after) {
        // Runs of ASCII are the common case; copy them in one go.
        std::size_t const ascii_limit = std::min(bytes.size(), index + (stop_after + 1 - text.size()));
        std::size_t const ascii_end = ascii_run_end(bytes, index, ascii_limit);
        text.append(bytes.substr(index, ascii_end - index));
        index = ascii_end;
        if (index >= bytes.size() || text.size() > stop_after)
            break;
        auto rest = bytes.substr(index);
        if (std::size_t length = valid_sequence_length(rest)) {
            text.append(rest.substr(0, length));
            index += length;
        } else {
            text.append("\xEF\xBF\xBD");
            index += invalid_run_length(rest);
        }
    }
    return text;
}

} // namespace

std::string float_display_text(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[400];
    if (value == std::trunc(value)) {
        if (std::fabs(value) < 1e15) {
            std::snprintf(buffer, sizeof buffer, "%.1f", value);
            return buffer;
        }
        // Every digit of a large whole number, as it has always been shown.
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    // The shortest text that reads back as the same double; its exponent without padding.
    auto const [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    std::string text(buffer, end);
    if (auto const e = text.find('e'); e != std::string::npos) {
        std::size_t digits = e + 1;
        if (text[digits] == '+')
            text.erase(digits, 1);
        else if (text[digits] == '-')
            ++digits;
        while (digits + 1 < text.size() && text[digits] == '0')
            text.erase(digits, 1);
    }
    return text;
}

std::string cell_display_text(CellValue const& cell)
{
    return std::visit(Overloaded {
                          [](NullCell) { return std::string("NULL"); },
                          [](std::int64_t value) { return integer_text(value); },
                          [](double value) { return float_display_text(value); },
                          [](std::string const& text) { return text; },
                          [](BinaryCell const& binary) {
                              return "«" + std::to_string(binary.byte_count) + (binary.byte_count == 1 ? " byte»" : " bytes»");
                          },
                      },
        cell);
}

std::size_t cell_weight(CellValue const& cell)
{
    return std::visit(Overloaded {
                          [](NullCell) -> std::size_t { return 0; },
                          [](std::int64_t) -> std::size_t { return 8; },
                          [](double) -> std::size_t { return 8; },
                          [](std::string const& text) -> std::size_t { return text.size(); },
                          [](BinaryCell const& binary) -> std::size_t { return binary.bytes.size(); },
                      },
        cell);
}

std::string utf8_lossy(std::string_view bytes)
{
    return decode_lossy(bytes, bytes.size() * 3);
}

bool is_valid_utf8(std::string_view bytes)
{
    std::size_t index = 0;
    while (index < bytes.size()) {
        if (static_cast<unsigned char>(bytes[index]) < 0x80) {
            ++index;
            continue;
        }
        std::size_t const length = valid_sequence_length(bytes.substr(index));
        if (length == 0)
            return false;
        index += length;
    }
    return true;
}

void cut_long_text(std::string& text)
{
    if (text.size() <= TEXT_VALUE_LIMIT)
        return;
    std::size_t end = TEXT_VALUE_LIMIT;
    // Step back over continuation bytes so the kept prefix ends on a character boundary.
    while (end > 0 && is_continuation(static_cast<unsigned char>(text[end])))
        --end;
    text.resize(end);
    text.append(TEXT_CUT_MARK);
}

CellValue make_binary_cell(std::string_view bytes)
{
    return BinaryCell { bytes.size(), std::string(bytes.substr(0, TEXT_VALUE_LIMIT)) };
}

bool is_cut_value(CellValue const& cell)
{
    if (auto const* text = std::get_if<std::string>(&cell))
        // An engine keeps at most TEXT_VALUE_LIMIT bytes of a text: a longer one carries the mark.
        return text->size() > TEXT_VALUE_LIMIT && text->ends_with(TEXT_CUT_MARK);
    if (auto const* binary = std::get_if<BinaryCell>(&cell))
        return binary->bytes.size() < binary->byte_count;
    return false;
}

void append_hex(std::string& out, std::string_view bytes)
{
    constexpr std::string_view DIGITS = "0123456789abcdef";
    for (char const byte : bytes) {
        auto const value = static_cast<unsigned char>(byte);
        out.push_back(DIGITS[value >> 4]);
        out.push_back(DIGITS[value & 0x0F]);
    }
}

CellValue make_text_cell(std::string_view bytes)
{
    // Only the kept prefix is decoded: the decoder stops once it is past the limit.
    std::string text = decode_lossy(bytes, TEXT_VALUE_LIMIT);
    cut_long_text(text);
    return text;
}

} // namespace db_client
