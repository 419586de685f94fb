#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "channel.hpp"
#include "live_connection.hpp"
#include "messages.hpp"

namespace db_client {

/// Holds the running statement's cancel handle and its identity. Filled by the worker just
/// before an Execute statement runs and emptied just after; the lock is held only to copy or
/// replace the handle and to shut a socket down, never while a statement runs.
class CancelSlot {
public:
    /// False, and the slot stays empty, when a stop for `identity` came before it started.
    [[nodiscard]] bool fill(CancelHandle handle, QueryIdentity identity);
    /// Empties the slot when it still belongs to `identity`.
    void clear_if(QueryIdentity const& identity);
    /// Cancels the statement of `identity` when it runs; when it is `queued` (sent, not started)
    /// keeps it from starting. False when it has finished or was never sent.
    bool stop(QueryIdentity const& identity, bool queued);
    /// Shuts down the socket of the statement of `identity` while it runs. False otherwise.
    bool drop_connection(QueryIdentity const& identity);
    /// Cancels and drops whatever runs: the program is closing.
    void stop_everything();

private:
    std::mutex m_mutex;
    std::optional<CancelHandle> m_handle;
    QueryIdentity m_identity;
    /// The last statement that started; query ids only grow.
    std::optional<QueryIdentity> m_started;
    std::optional<QueryIdentity> m_stop_before_start;
};

/// How many queued requests that pre-empt background work the worker has not taken yet: what
/// background work asks between its statements. Shared by the handle and the worker.
class WaitingRequests {
public:
    /// Both ignore a request that does not pre-empt background work.
    void queued(DbRequest const& request);
    void taken(DbRequest const& request);
    bool any() const { return m_count.load(std::memory_order_relaxed) > 0; }

private:
    std::atomic<std::uint32_t> m_count { 0 };
};

/// The session's handle on its "db-worker" thread. UI thread only.
///
/// How it works:
///   1. `send` queues a request; the worker answers requests one at a time, in order. Background
///      work (a catalog reload, row counts) answers early, marked stopped, when a request that
///      pre-empts it is queued behind it: a user's statement waits one catalog statement at most.
///   2. `poll` takes the replies that are ready without blocking; `wait_all` blocks until every
///      pending request has been answered.
///   3. `cancel_query` fires the running statement's cancel handle when the identity matches;
///      `drop_connection` shuts its socket down when the server does not answer the cancel.
///   4. Destruction stops a running statement (cancel, then its socket shut down), sends
///      Shutdown and joins the thread.
class WorkerHandle {
public:
    WorkerHandle(Sender<DbRequest> requests, Receiver<DbReply> replies, std::shared_ptr<CancelSlot> cancel_slot,
        std::shared_ptr<WaitingRequests> waiting, std::thread thread);
    WorkerHandle(WorkerHandle&&) noexcept = default;
    WorkerHandle& operator=(WorkerHandle&&) = delete;
    ~WorkerHandle();

    /// Queues a request; dropped silently when the worker has gone.
    void send(DbRequest request);
    std::vector<DbReply> poll();
    std::vector<DbReply> wait_all();
    /// True when a cancellation was dispatched for this identity, or the statement was kept
    /// from starting; false when it has already finished.
    bool cancel_query(QueryIdentity const& identity);
    /// True when the running statement's socket was shut down.
    bool drop_connection(QueryIdentity const& identity);

    std::uint64_t pending() const { return m_pending; }

private:
    void decrement_pending();

    Sender<DbRequest> m_requests;
    Receiver<DbReply> m_replies;
    std::shared_ptr<CancelSlot> m_cancel_slot;
    std::shared_ptr<WaitingRequests> m_waiting;
    std::optional<std::thread> m_thread;
    /// The last Execute sent: only it can be stopped before it starts.
    std::optional<QueryIdentity> m_last_execute;
    std::uint64_t m_pending = 0;
};

/// Starts the "db-worker" thread. Stops the program when the thread cannot start.
WorkerHandle spawn_worker();

} // namespace db_client
