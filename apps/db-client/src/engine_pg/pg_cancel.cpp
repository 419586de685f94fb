#include "pg_connection.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace db_client {

PgCancel make_cancel_handle(PgConnection& connection)
{
    return PgCancel { std::shared_ptr<PGcancel>(PQgetCancel(connection.raw()), PQfreeCancel), PQsocket(connection.raw()) };
}

void cancel(PgCancel const& handle)
{
    if (!handle.token)
        return;
    try {
        std::thread([token = handle.token] {
            pthread_setname_np(pthread_self(), "db-pg-cancel");
            // PQcancel never uses TLS; its outcome is ignored: the statement's own reply follows.
            char error[256];
            (void)PQcancel(token.get(), error, sizeof error);
        }).detach();
    } catch (std::system_error const&) {
        // A cancel thread that cannot start is ignored: the statement simply runs on.
    }
}

ServerSession server_session(PgConnection const& connection)
{
    if (PQstatus(connection.raw()) != CONNECTION_OK)
        return { true, TransactionState::None };
    switch (PQtransactionStatus(connection.raw())) {
    case PQTRANS_INTRANS:
    case PQTRANS_ACTIVE:
        return { false, TransactionState::Open };
    case PQTRANS_INERROR:
        return { false, TransactionState::Aborted };
    case PQTRANS_UNKNOWN:
        return { true, TransactionState::None };
    case PQTRANS_IDLE:
        break;
    }
    return {};
}

} // namespace db_client
