/*
 * Turns a resource id and a verb id into one text by escaping `%`, `#`, control bytes and DEL as
 * `%XX` with uppercase hex, then joining the two with `#`. Because every `#` inside an id is
 * escaped, an encoded address holds exactly one raw `#`. `decode` relies on this: it rejects text
 * with none or with two or more, then unescapes each side. It also rejects malformed escapes.
 */
#include "vesk_actions/door/action_address.hpp"

namespace vesk_actions::door {

namespace {

// Only uppercase digits are written, and `hex_digit` accepts only uppercase, so `%2f` fails to
// decode.
constexpr char HEX[] = "0123456789ABCDEF";

void append_escaped(std::string& out, std::string_view id)
{
    for (char c : id) {
        auto const byte = static_cast<unsigned char>(c);
        // For example, `#` (0x23) becomes `%23` and DEL becomes `%7F`; bytes from 0x80 up are
        // copied unchanged.
        if (c == '%' || c == '#' || byte < 0x20 || byte == 0x7F) {
            out.push_back('%');
            out.push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text)
{
    std::string id;
    id.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            id.push_back(text[index]);
            continue;
        }
        // Two characters must follow `%`: in "a%2", index 1 plus 2 equals the size 3, so decoding
        // fails.
        if (index + 2 >= text.size())
            return std::nullopt;
        int const high = hex_digit(text[index + 1]);
        int const low = hex_digit(text[index + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%23" gives 2*16 + 3 = 35, which is `#`.
        id.push_back(static_cast<char>(high * 16 + low));
        index += 2;
    }
    return id;
}

} // namespace

std::string ActionAddress::encode() const
{
    std::string text;
    append_encoded(text, resource_id, verb_id);
    return text;
}

void ActionAddress::append_encoded(std::string& out, std::string_view resource_id, std::string_view verb_id)
{
    // Reserves only the unescaped length; each escape adds two more characters.
    out.reserve(out.size() + resource_id.size() + verb_id.size() + 1);
    append_escaped(out, resource_id);
    out.push_back('#');
    append_escaped(out, verb_id);
}

std::optional<ActionAddress> ActionAddress::decode(std::string_view text)
{
    std::size_t const separator = text.find('#');
    if (separator == std::string_view::npos || text.find('#', separator + 1) != std::string_view::npos)
        return std::nullopt;
    auto resource = unescape(text.substr(0, separator));
    auto verb = unescape(text.substr(separator + 1));
    if (!resource || !verb)
        return std::nullopt;
    return ActionAddress { std::move(*resource), std::move(*verb) };
}

} // namespace vesk_actions::door
