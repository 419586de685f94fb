#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace db_client {

/// Reads big-endian fields from a binary value the server sent; every read checks the length
/// and reports a short value as nothing.
class PgWireReader {
public:
    explicit PgWireReader(std::string_view bytes)
        : m_bytes(bytes)
    {
    }

    std::size_t remaining() const { return m_bytes.size() - m_offset; }
    std::size_t offset() const { return m_offset; }

    std::optional<std::uint16_t> read_u16()
    {
        if (remaining() < 2)
            return std::nullopt;
        auto const value = static_cast<std::uint16_t>((byte(0) << 8) | byte(1));
        m_offset += 2;
        return value;
    }

    std::optional<std::int16_t> read_i16()
    {
        auto value = read_u16();
        if (!value)
            return std::nullopt;
        return static_cast<std::int16_t>(*value);
    }

    std::optional<std::int32_t> read_i32()
    {
        if (remaining() < 4)
            return std::nullopt;
        std::uint32_t const value = (std::uint32_t(byte(0)) << 24) | (std::uint32_t(byte(1)) << 16)
            | (std::uint32_t(byte(2)) << 8) | std::uint32_t(byte(3));
        m_offset += 4;
        return static_cast<std::int32_t>(value);
    }

    std::optional<std::int64_t> read_i64()
    {
        if (remaining() < 8)
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t index = 0; index < 8; ++index)
            value = (value << 8) | byte(index);
        m_offset += 8;
        return static_cast<std::int64_t>(value);
    }

    /// The next `length` bytes, or nothing when fewer are left.
    std::optional<std::string_view> read_bytes(std::size_t length)
    {
        if (remaining() < length)
            return std::nullopt;
        auto const bytes = m_bytes.substr(m_offset, length);
        m_offset += length;
        return bytes;
    }

private:
    std::uint32_t byte(std::size_t index) const { return static_cast<unsigned char>(m_bytes[m_offset + index]); }

    std::string_view m_bytes;
    std::size_t m_offset = 0;
};

/// A whole value of exactly `width` (2, 4 or 8) bytes read as one big-endian signed integer.
inline std::optional<std::int64_t> read_exact_integer(std::string_view bytes, std::size_t width)
{
    if (bytes.size() != width)
        return std::nullopt;
    PgWireReader reader(bytes);
    switch (width) {
    case 2:
        return reader.read_i16();
    case 4:
        return reader.read_i32();
    case 8:
        return reader.read_i64();
    default:
        return std::nullopt;
    }
}

} // namespace db_client
