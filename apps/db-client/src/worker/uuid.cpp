/*
 * Makes, parses, prints and hashes 128-bit UUIDs. `random_v4` fills the bytes from `getrandom` and
 * then stamps the version and variant bits. `parse` and `to_text` convert between the bytes and
 * the 8-4-4-4-12 hyphenated hex form.
 */
#include "uuid.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace db_client {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_hyphen_position(std::size_t index)
{
    return index == 8 || index == 13 || index == 18 || index == 23;
}

} // namespace

Uuid Uuid::random_v4()
{
    Uuid id;
    std::size_t filled = 0;
    while (filled < id.bytes.size()) {
        // `getrandom` can return fewer bytes than asked or be interrupted, so the loop retries
        // until all 16 bytes are filled.
        ssize_t got = getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Without randomness every id would collide; there is no sane way on.
            throw std::runtime_error(std::string("getrandom failed: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    // The high nibble of byte 6 becomes 4, marking version 4.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become 10, marking the RFC 4122 variant.
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Uuid id;
    std::size_t byte_index = 0;
    for (std::size_t index = 0; index < text.size();) {
        if (is_hyphen_position(index)) {
            if (text[index] != '-')
                return std::nullopt;
            ++index;
            continue;
        }
        int high = hex_value(text[index]);
        int low = hex_value(text[index + 1]);
        // The hyphen groups have even lengths of 8, 4, 4, 4 and 12, so a digit pair never
        // straddles a hyphen. This check guards that.
        if (high < 0 || low < 0 || is_hyphen_position(index + 1))
            return std::nullopt;
        id.bytes[byte_index++] = static_cast<std::uint8_t>(high * 16 + low);
        index += 2;
    }
    return id;
}

std::string Uuid::to_text() const
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        // Hyphens go before bytes 4, 6, 8 and 10, which gives 8-4-4-4-12 hex digits, always in
        // lower case.
        if (index == 4 || index == 6 || index == 8 || index == 10)
            text.push_back('-');
        text.push_back(digits[bytes[index] >> 4]);
        text.push_back(digits[bytes[index] & 0x0F]);
    }
    return text;
}

bool Uuid::is_nil() const
{
    for (auto byte : bytes)
        if (byte != 0)
            return false;
    return true;
}

std::size_t UuidHash::operator()(Uuid const& id) const noexcept
{
    // This is FNV-1a over the 16 bytes, with the standard 64-bit offset basis and prime.
    std::size_t hash = 1469598103934665603ULL;
    for (auto byte : id.bytes)
        hash = (hash ^ byte) * 1099511628211ULL;
    return hash;
}

} // namespace db_client
