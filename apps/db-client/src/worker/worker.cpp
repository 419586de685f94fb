/*
 * Runs every database operation on one worker thread that alone owns the live connection.
 * `WorkerHandle`, on the caller's side, sends requests down one channel and collects replies from
 * another, and it counts pending replies so `wait_all` knows how many to expect. A shared
 * `CancelSlot`, guarded by a mutex, holds the cancel handle of the statement in flight, so the
 * caller can stop it or drop its connection from its own thread. A shared `WaitingRequests`
 * counter lets long background loads stop early when other work is queued behind them. Destroying
 * the handle stops any running statement, sends Shutdown and joins the thread.
 */
#include "worker.hpp"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace db_client {

namespace {

template<class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

/// The worker thread's state: it alone owns the live connection.
class Worker {
public:
    Worker(Receiver<DbRequest> requests, Sender<DbReply> replies, std::shared_ptr<CancelSlot> cancel_slot,
        std::shared_ptr<WaitingRequests> waiting)
        : m_requests(std::move(requests))
        , m_replies(std::move(replies))
        , m_cancel_slot(std::move(cancel_slot))
        , m_waiting(std::move(waiting))
    {
    }

    void run()
    {
        // The loop ends when the channel yields nothing, on Shutdown, or when the reply channel
        // can no longer deliver.
        while (auto request = m_requests.receive()) {
            // `taken` is called for every received request, Shutdown included, before it is
            // handled.
            m_waiting->taken(*request);
            if (std::holds_alternative<request::Shutdown>(*request))
                break;
            if (!m_replies.send(handle(std::move(*request))))
                break;
        }
        // The connection is closed before the worker's share of the cancel slot is released.
        m_connection.reset();
        m_cancel_slot.reset();
    }

private:
    DbReply handle(DbRequest request)
    {
        return std::visit(Overloaded {
                              [&](request::Connect& connect) { return on_connect(connect); },
                              [&](request::Execute& execute) { return on_execute(execute); },
                              [&](request::FetchPage& fetch) { return on_fetch_page(fetch); },
                              [&](request::LoadCatalog& load) { return on_load_catalog(load); },
                              [&](request::CountRows& count) { return on_count_rows(count); },
                              [&](request::Shutdown&) -> DbReply { std::abort(); },
                          },
            request);
    }

    DbReply on_connect(request::Connect const& request)
    {
        auto const& saved = request.connection;
        // The old connection stays open while the new one is tried.
        auto opened = connect(saved);
        if (!opened) {
            // On failure the previous connection is closed as well, so the worker is left with no
            // connection.
            m_connection.reset();
            return reply::ConnectFailed { saved.name, std::move(opened.error()), saved.id };
        }
        // Only the structure: the counts follow as their own request, so the tree shows at once.
        auto catalog = load_structure(*opened, {});
        // A catalog failure on a connection that is still alive still connects, with an empty
        // catalog. Only a lost connection counts as a failed connect.
        if (!catalog && server_session(*opened).lost) {
            m_connection.reset();
            return reply::ConnectFailed { saved.name, std::move(catalog.error()), saved.id };
        }
        // The old connection is closed before the new one takes its place.
        m_connection.reset();
        m_connection.emplace(std::move(*opened));
        return reply::Connected { saved.name, catalog ? std::move(*catalog) : Catalog {}, saved.id, encryption(*m_connection) };
    }

    DbReply on_execute(request::Execute const& request)
    {
        QueryIdentity const identity { request.connection_id, request.query_id };
        if (!m_connection)
            return reply::Executed { std::unexpected(std::string("No live connection")), ServerSession { true },
                request.connection_id, request.query_id, std::nullopt };
        // The cancel handle must be in the slot before the statement starts, so a stop from the
        // caller's thread can reach it. `fill` returns false when a stop for this query arrived
        // before it started.
        if (!m_cancel_slot->fill(make_cancel_handle(*m_connection), identity))
            return reply::Executed { std::unexpected(std::string("Stopped before it started")), server_session(*m_connection),
                request.connection_id, request.query_id, std::nullopt };
        auto outcome = execute(*m_connection, request.sql);
        // This empties the slot only if it still holds this query's handle, so a later stop cannot
        // cancel the next statement.
        m_cancel_slot->clear_if(identity);
        ServerSession const session = server_session(*m_connection);
        // The session state and error offset are read before a lost connection is reset, because
        // both need the connection.
        std::optional<std::size_t> const at = outcome ? std::nullopt : error_offset(*m_connection, request.sql);
        if (session.lost)
            m_connection.reset();
        return reply::Executed { std::move(outcome), session, request.connection_id, request.query_id, at };
    }

    DbReply on_load_catalog(request::LoadCatalog const& request)
    {
        auto const started = std::chrono::steady_clock::now();
        bool stopped = false;
        CatalogOutcome outcome = m_connection
            ? load_structure(*m_connection, stop_for_waiting_requests(stopped))
            : CatalogOutcome(std::unexpected(std::string("No live connection")));
        auto const elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        return reply::CatalogLoaded { std::move(outcome), request.connection_id, request.request_id,
            static_cast<std::uint64_t>(elapsed.count()), stopped && !outcome };
    }

    DbReply on_count_rows(request::CountRows const& request)
    {
        reply::RowsCounted counted { {}, request.connection_id, request.request_id, false };
        if (!m_connection)
            return counted;
        bool stopped = false;
        counted.counts = count_rows(*m_connection, request.tables, stop_for_waiting_requests(stopped));
        // Fewer counts without a stop are counts that could not be taken (an aborted transaction):
        // asking again would fail the same way.
        counted.stopped = stopped && counted.counts.size() < request.tables.size();
        return counted;
    }

    /// True once a request that pre-empts background work waits; remembers that it said so.
    StopRequested stop_for_waiting_requests(bool& stopped)
    {
        // The flag is sticky. Once a waiting request has been seen it stays true, and it records
        // that the stop was asked. `stopped` must outlive every call of the returned function.
        return [this, &stopped] { return stopped = stopped || m_waiting->any(); };
    }

    DbReply on_fetch_page(request::FetchPage const& request)
    {
        PageOutcome outcome = m_connection ? fetch_page(*m_connection, request.page)
                                           : PageOutcome(std::unexpected(std::string("No live connection")));
        return reply::PageFetched { std::move(outcome), request.connection_id, request.request_id };
    }

    Receiver<DbRequest> m_requests;
    Sender<DbReply> m_replies;
    std::shared_ptr<CancelSlot> m_cancel_slot;
    std::shared_ptr<WaitingRequests> m_waiting;
    std::optional<LiveConnection> m_connection;
};

} // namespace

bool preempts_background(DbRequest const& request)
{
    // Every kind except CountRows pre-empts, so more row counts queued behind a running count do
    // not stop it.
    return !std::holds_alternative<request::CountRows>(request);
}

void WaitingRequests::queued(DbRequest const& request)
{
    if (preempts_background(request))
        m_count.fetch_add(1, std::memory_order_relaxed);
}

void WaitingRequests::taken(DbRequest const& request)
{
    if (preempts_background(request))
        m_count.fetch_sub(1, std::memory_order_relaxed);
}

bool CancelSlot::fill(CancelHandle handle, QueryIdentity identity)
{
    std::lock_guard lock(m_mutex);
    // Recording the start here lets `stop` tell that this query has already run.
    m_started = identity;
    // A stop that arrived while the query was still queued is consumed here, and the statement
    // never starts.
    if (m_stop_before_start == identity) {
        m_stop_before_start.reset();
        return false;
    }
    m_handle = std::move(handle);
    m_identity = identity;
    return true;
}

void CancelSlot::clear_if(QueryIdentity const& identity)
{
    std::lock_guard lock(m_mutex);
    if (m_handle && m_identity == identity)
        m_handle.reset();
}

bool CancelSlot::stop(QueryIdentity const& identity, bool queued)
{
    std::optional<CancelHandle> handle;
    {
        std::lock_guard lock(m_mutex);
        // The handle is copied under the lock and `cancel` is called after the lock is released,
        // so `fill` and `clear_if` are not held up while it runs.
        if (m_handle && m_identity == identity) {
            handle = m_handle;
        } else if (m_started == identity || !queued) {
            return false;
        } else {
            m_stop_before_start = identity;
            return true;
        }
    }
    cancel(*handle);
    return true;
}

bool CancelSlot::drop_connection(QueryIdentity const& identity)
{
    // Under the lock: the worker empties the slot before it may close the connection, so the
    // socket shut down here is still the statement's own.
    std::lock_guard lock(m_mutex);
    if (!m_handle || m_identity != identity)
        return false;
    db_client::drop_connection(*m_handle);
    return true;
}

void CancelSlot::stop_everything()
{
    std::lock_guard lock(m_mutex);
    if (!m_handle)
        return;
    // Both are done under the lock, so the handle cannot be swapped out halfway.
    cancel(*m_handle);
    db_client::drop_connection(*m_handle);
}

WorkerHandle::WorkerHandle(Sender<DbRequest> requests, Receiver<DbReply> replies, std::shared_ptr<CancelSlot> cancel_slot,
    std::shared_ptr<WaitingRequests> waiting, std::thread thread)
    : m_requests(std::move(requests))
    , m_replies(std::move(replies))
    , m_cancel_slot(std::move(cancel_slot))
    , m_waiting(std::move(waiting))
    , m_thread(std::move(thread))
{
}

WorkerHandle::~WorkerHandle()
{
    // Stopping any running statement first keeps the join below from waiting for it. The null
    // check covers a moved-from handle.
    if (m_cancel_slot)
        m_cancel_slot->stop_everything();
    (void)m_requests.send(request::Shutdown {});
    if (m_thread && m_thread->joinable())
        m_thread->join();
}

void WorkerHandle::send(DbRequest request)
{
    if (auto const* execute = std::get_if<request::Execute>(&request))
        m_last_execute = QueryIdentity { execute->connection_id, execute->query_id };
    ++m_pending;
    // Counted before it can be taken; when the worker has gone nobody reads the count again.
    m_waiting->queued(request);
    // If the worker has gone, the request was never delivered, so the pending count is taken back.
    if (!m_requests.send(std::move(request)))
        decrement_pending();
}

std::vector<DbReply> WorkerHandle::poll()
{
    std::vector<DbReply> replies;
    // This drains only the replies that are already there and never blocks.
    while (auto reply = m_replies.try_receive()) {
        replies.push_back(std::move(*reply));
        decrement_pending();
    }
    return replies;
}

std::vector<DbReply> WorkerHandle::wait_all()
{
    std::vector<DbReply> replies;
    // The loop waits for at most the number pending when it starts. An empty receive means the
    // worker has gone, so nothing more can come.
    for (auto remaining = m_pending; remaining > 0; --remaining) {
        auto reply = m_replies.receive();
        if (!reply) {
            m_pending = 0;
            break;
        }
        replies.push_back(std::move(*reply));
        decrement_pending();
    }
    return replies;
}

bool WorkerHandle::cancel_query(QueryIdentity const& identity)
{
    return m_cancel_slot->stop(identity, m_last_execute == identity);
}

bool WorkerHandle::drop_connection(QueryIdentity const& identity)
{
    return m_cancel_slot->drop_connection(identity);
}

void WorkerHandle::decrement_pending()
{
    // The guard keeps the count from wrapping below zero.
    if (m_pending > 0)
        --m_pending;
}

WorkerHandle spawn_worker()
{
    auto [request_sender, request_receiver] = make_channel<DbRequest>();
    auto [reply_sender, reply_receiver] = make_channel<DbReply>();
    auto cancel_slot = std::make_shared<CancelSlot>();
    auto waiting = std::make_shared<WaitingRequests>();
    std::thread thread;
    try {
        // The lambda is mutable so the captured receiver and sender can be moved into the Worker.
        thread = std::thread([requests = std::move(request_receiver), replies = std::move(reply_sender),
                                 slot = cancel_slot, waiting]() mutable {
            // "db-worker" fits within the 16-byte limit Linux places on thread names, terminator
            // included.
            pthread_setname_np(pthread_self(), "db-worker");
            Worker worker(std::move(requests), std::move(replies), std::move(slot), std::move(waiting));
            worker.run();
        });
    } catch (std::system_error const& error) {
        std::fprintf(stderr, "spawn db worker thread: %s\n", error.what());
        // Without its thread the client cannot run any statement, so a failure to start it ends
        // the process.
        std::abort();
    }
    return WorkerHandle(
        std::move(request_sender), std::move(reply_receiver), std::move(cancel_slot), std::move(waiting), std::move(thread));
}

} // namespace db_client
