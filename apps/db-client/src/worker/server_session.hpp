#pragma once

#include <cstdint>

namespace db_client {

/// Where the server session stands with transactions after a statement.
enum class TransactionState : std::uint8_t {
    None,
    Open,
    /// PostgreSQL: a statement failed inside the transaction; only a rollback helps.
    Aborted,
};

/// What the worker saw of the server session after a statement.
struct ServerSession {
    /// The connection is gone (closed by the server or the network, or dropped by a Stop).
    bool lost = false;
    TransactionState transaction = TransactionState::None;

    bool operator==(ServerSession const&) const = default;
};

} // namespace db_client
