#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace db_client::testing_support {

/// Builds big-endian binary values the way the server sends them.
class WireBuilder {
public:
    WireBuilder& u16(std::uint16_t value)
    {
        m_bytes.push_back(static_cast<char>(value >> 8));
        m_bytes.push_back(static_cast<char>(value & 0xFF));
        return *this;
    }
    WireBuilder& i16(std::int16_t value) { return u16(static_cast<std::uint16_t>(value)); }
    WireBuilder& i32(std::int32_t value)
    {
        auto const bits = static_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
        return *this;
    }
    WireBuilder& i64(std::int64_t value)
    {
        auto const bits = static_cast<std::uint64_t>(value);
        for (int shift = 56; shift >= 0; shift -= 8)
            m_bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
        return *this;
    }
    WireBuilder& bytes(std::string_view raw)
    {
        m_bytes.append(raw);
        return *this;
    }
    /// An array element: its length, then its bytes.
    WireBuilder& element(std::string_view raw)
    {
        i32(static_cast<std::int32_t>(raw.size()));
        return bytes(raw);
    }
    WireBuilder& null_element() { return i32(-1); }

    std::string const& str() const { return m_bytes; }
    operator std::string_view() const { return m_bytes; }

private:
    std::string m_bytes;
};

/// A numeric value: sign 0x0000, 0x4000, 0xC000, ...; digits in base 10000.
inline std::string numeric_bytes(std::int16_t weight, std::uint16_t sign, std::uint16_t scale, std::initializer_list<std::uint16_t> digits)
{
    WireBuilder builder;
    builder.i16(static_cast<std::int16_t>(digits.size())).i16(weight).u16(sign).u16(scale);
    for (auto digit : digits)
        builder.u16(digit);
    return builder.str();
}

/// The header of a one-dimensional array of `count` elements of type `element_oid`.
inline WireBuilder array_header(std::uint32_t element_oid, std::int32_t count)
{
    WireBuilder builder;
    builder.i32(1).i32(0).i32(static_cast<std::int32_t>(element_oid)).i32(count).i32(1);
    return builder;
}

} // namespace db_client::testing_support
