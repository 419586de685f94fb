#pragma once

// Little building blocks of every binary form of the library: unsigned LEB128 numbers (only the
// shortest form is accepted, never more than 64 bits), zigzag for signed ones, raw bytes.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk_doc {

/// How many bytes ByteWriter::uleb writes for a value.
inline std::size_t uleb_size(std::uint64_t value)
{
    std::size_t size = 1;
    for (; value >= 0x80; value >>= 7)
        ++size;
    return size;
}

/// Writes a value as ByteWriter::uleb does, into room the caller has made; gives the end.
inline std::uint8_t* put_uleb(std::uint8_t* out, std::uint64_t value)
{
    for (; value >= 0x80; value >>= 7)
        *out++ = static_cast<std::uint8_t>(value | 0x80);
    *out++ = static_cast<std::uint8_t>(value);
    return out;
}

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out)
        : m_out(out)
    {
    }

    void u8(std::uint8_t value) { m_out.push_back(value); }

    void uleb(std::uint64_t value)
    {
        // Most numbers written are small; keep that case short enough to inline.
        if (value < 0x80) {
            m_out.push_back(static_cast<std::uint8_t>(value));
            return;
        }
        long_uleb(value);
    }

    void sleb(std::int64_t value) { uleb(zigzag(value)); }

    void bytes(std::span<std::uint8_t const> data) { m_out.insert(m_out.end(), data.begin(), data.end()); }

    void string(std::string_view text)
    {
        uleb(text.size());
        m_out.insert(m_out.end(), text.begin(), text.end());
    }

    void u32_le(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_out.push_back(static_cast<std::uint8_t>(value >> shift));
    }

    static std::uint64_t zigzag(std::int64_t value)
    {
        return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
    }

private:
    void long_uleb(std::uint64_t value)
    {
        while (value >= 0x80) {
            m_out.push_back(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        m_out.push_back(static_cast<std::uint8_t>(value));
    }

    std::vector<std::uint8_t>& m_out;
};

/// Reads from a byte span. A failed read sets a sticky flag and returns zero values, so a
/// decoder reads a whole structure and checks ok() once.
class ByteReader {
public:
    explicit ByteReader(std::span<std::uint8_t const> bytes)
        : m_bytes(bytes)
    {
    }

    bool ok() const { return !m_failed; }
    bool at_end() const { return m_position == m_bytes.size(); }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    std::size_t position() const { return m_position; }
    void fail() { m_failed = true; }

    std::uint8_t u8()
    {
        if (m_failed || m_position >= m_bytes.size())
            return fail_with(0);
        return m_bytes[m_position++];
    }

    std::uint64_t uleb()
    {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_failed || m_position >= m_bytes.size())
                return fail_with(0);
            std::uint8_t byte = m_bytes[m_position++];
            // The tenth byte may carry only the 64th bit.
            if (shift == 63 && byte > 1)
                return fail_with(0);
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) {
                // A zero last byte after the first would be an overlong form.
                if (byte == 0 && shift > 0)
                    return fail_with(0);
                return value;
            }
        }
        return fail_with(0);
    }

    std::int64_t sleb()
    {
        std::uint64_t value = uleb();
        return static_cast<std::int64_t>((value >> 1) ^ (~(value & 1) + 1));
    }

    /// A count of items that each take at least `min_item_size` bytes: bounded by what is left,
    /// so a hostile count never makes a decoder reserve memory it will not fill.
    std::size_t count(std::size_t min_item_size = 1)
    {
        std::uint64_t value = uleb();
        if (value > remaining() / min_item_size)
            return fail_with(0);
        return static_cast<std::size_t>(value);
    }

    std::span<std::uint8_t const> bytes(std::size_t length)
    {
        if (m_failed || length > remaining())
            return fail_with(std::span<std::uint8_t const> {});
        auto result = m_bytes.subspan(m_position, length);
        m_position += length;
        return result;
    }

    std::string_view string()
    {
        auto data = bytes(count());
        return { reinterpret_cast<char const*>(data.data()), data.size() };
    }

    template <std::size_t N> void fixed(std::array<std::uint8_t, N>& out)
    {
        auto data = bytes(N);
        if (data.size() == N)
            std::memcpy(out.data(), data.data(), N);
    }

    std::uint32_t u32_le()
    {
        auto data = bytes(4);
        std::uint32_t value = 0;
        for (std::size_t index = 0; index < data.size(); ++index)
            value |= static_cast<std::uint32_t>(data[index]) << (8 * index);
        return value;
    }

private:
    template <class T> T fail_with(T value)
    {
        m_failed = true;
        return value;
    }

    std::span<std::uint8_t const> m_bytes;
    std::size_t m_position = 0;
    bool m_failed = false;
};

} // namespace vesk_doc
