/*
 * Formats a 16-byte uuid value as lower-case hex, two digits per byte.
 */
#include "pg_uuid.hpp"

namespace db_client {

std::optional<std::string> pg_uuid_text(std::string_view bytes)
{
    static constexpr char HEX[] = "0123456789abcdef";
    if (bytes.size() != 16)
        return std::nullopt;
    std::string text;
    text.reserve(36);
    for (std::size_t index = 0; index < 16; ++index) {
        // Hyphens go before bytes 4, 6, 8 and 10, giving 8-4-4-4-12 hex digits, 36 characters in
        // all.
        if (index == 4 || index == 6 || index == 8 || index == 10)
            text.push_back('-');
        auto const byte = static_cast<unsigned char>(bytes[index]);
        text.push_back(HEX[byte >> 4]);
        text.push_back(HEX[byte & 0xF]);
    }
    return text;
}

} // namespace db_client
