/*
 * Stores integers as run-length pairs of their successive differences. For example, values 5, 6,
 * 7, 8 give deltas 5, 1, 1, 1, written as (1, 5) and (3, 1), each length a LEB128 and each delta
 * zigzagged. The reader expands the pairs back and flags an overrun once the bytes run out.
 */
#include "columns.hpp"

namespace vesk_doc {

void IntColumnWriter::add(std::uint64_t value)
{
    // Modular difference: any pair of 64-bit values round-trips.
    std::uint64_t delta = value - m_previous;
    m_previous = value;
    if (m_run_length > 0 && delta == m_run_delta) {
        ++m_run_length;
        return;
    }
    flush();
    m_run_delta = delta;
    m_run_length = 1;
}

std::vector<std::uint8_t> IntColumnWriter::finish()
{
    flush();
    return std::move(m_bytes);
}

void IntColumnWriter::flush()
{
    if (m_run_length == 0)
        return;
    ByteWriter out(m_bytes);
    out.uleb(m_run_length);
    out.sleb(static_cast<std::int64_t>(m_run_delta));
    m_run_length = 0;
}

void IntColumnReader::start_run()
{
    if (m_in.at_end()) {
        m_overrun = true;
        return;
    }
    m_run_length = m_in.uleb();
    m_run_delta = static_cast<std::uint64_t>(m_in.sleb());
    // A zero-length run is rejected, since next would otherwise decrement the length below zero.
    if (m_run_length == 0 || !m_in.ok()) {
        m_run_length = 0;
        m_overrun = true;
    }
}

} // namespace vesk_doc
