/*
 * Builds catalog ids by appending each part to the prefix as a slash followed by two lower-case
 * hex digits per byte.
 */
#include "resource_id.hpp"

namespace db_client {

std::string resource_id(std::string_view prefix, std::initializer_list<std::string_view> parts)
{
    static constexpr char digits[] = "0123456789abcdef";
    // Reserves the exact final length: prefix "t" with parts {"ab"} needs 1 + 1 + 4 = 6
    // characters.
    std::size_t size = prefix.size();
    for (auto part : parts)
        size += 1 + part.size() * 2;
    std::string id;
    id.reserve(size);
    id += prefix;
    for (auto part : parts) {
        id += '/';
        for (char c : part) {
            auto const byte = static_cast<unsigned char>(c);
            id += digits[byte >> 4];
            id += digits[byte & 0x0F];
        }
    }
    return id;
}

} // namespace db_client
