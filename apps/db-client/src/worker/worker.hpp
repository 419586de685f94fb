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
/// replace the handle, never while a statement runs or while cancelling.
class CancelSlot {
public:
    void fill(CancelHandle handle, QueryIdentity identity);
    /// Empties the slot when it still belongs to `identity`.
    void clear_if(QueryIdentity const& identity);
    /// A copy of the handle when the slot belongs to `identity`.
    std::optional<CancelHandle> copy_if(QueryIdentity const& identity);

private:
    std::mutex m_mutex;
    std::optional<CancelHandle> m_handle;
    QueryIdentity m_identity;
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
///   3. `cancel_query` fires the running statement's cancel handle when the identity matches.
///   4. Destruction sends Shutdown and joins the thread (after any running statement ends).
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
    /// True when a cancellation was dispatched for this identity.
    bool cancel_query(QueryIdentity const& identity);

    std::uint64_t pending() const { return m_pending; }

private:
    void decrement_pending();

    Sender<DbRequest> m_requests;
    Receiver<DbReply> m_replies;
    std::shared_ptr<CancelSlot> m_cancel_slot;
    std::shared_ptr<WaitingRequests> m_waiting;
    std::optional<std::thread> m_thread;
    std::uint64_t m_pending = 0;
};

/// Starts the "db-worker" thread. Stops the program when the thread cannot start.
WorkerHandle spawn_worker();

} // namespace db_client
