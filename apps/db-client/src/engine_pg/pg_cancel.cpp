#include "pg_connection.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace db_client {

PgCancel make_cancel_handle(PgConnection& connection)
{
    return PgCancel { std::shared_ptr<PGcancel>(PQgetCancel(connection.raw()), PQfreeCancel) };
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

} // namespace db_client
