#pragma once

// Columns of a snapshot: each field of a change or an operation is written as its own column,
// so that runs of alike values (the same actor, counters going up by one) shrink to a few bytes.
//
// An IntColumn stores each value as the difference from the one before (zigzag), and runs of
// equal differences as (run length, difference) pairs. A counter that goes up by one at every
// change costs one pair for the whole run.

#include <cstdint>
#include <span>
#include <vector>

#include "byte_io.hpp"

namespace vesk_doc {

class IntColumnWriter {
public:
    void add(std::uint64_t value);
    /// The column's bytes; the writer is spent.
    std::vector<std::uint8_t> finish();

private:
    void flush();

    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_previous = 0;
    std::uint64_t m_run_delta = 0;
    std::uint64_t m_run_length = 0;
};

/// Reads an IntColumnWriter's values back; reading past the end fails the reader it was made from.
class IntColumnReader {
public:
    explicit IntColumnReader(std::span<std::uint8_t const> bytes)
        : m_in(bytes)
    {
    }

    std::uint64_t next()
    {
        if (m_run_length == 0)
            start_run();
        if (m_overrun)
            return 0;
        --m_run_length;
        m_previous += m_run_delta;
        return m_previous;
    }
    /// Whether every value was read and nothing was malformed.
    bool ok() const { return m_in.ok() && !m_overrun; }
    bool at_end() const { return m_run_length == 0 && m_in.at_end(); }

private:
    void start_run();

    ByteReader m_in;
    std::uint64_t m_previous = 0;
    std::uint64_t m_run_delta = 0;
    std::uint64_t m_run_length = 0;
    bool m_overrun = false;
};

} // namespace vesk_doc
