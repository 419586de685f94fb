#include "mysql_connection.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace db_client {

MysqlCancel make_cancel_handle(MysqlConnection& connection)
{
    return MysqlCancel { connection.options(), connection.connection_id() };
}

void cancel(MysqlCancel const& handle)
{
    try {
        std::thread([handle] {
            pthread_setname_np(pthread_self(), "db-mysql-cancel");
            (void)kill_query(handle.options, handle.connection_id);
        }).detach();
    } catch (std::system_error const&) {
        // No thread, no cancel: the statement runs to its end.
    }
}

} // namespace db_client
