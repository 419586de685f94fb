/*
 * Cancels a running MySQL statement from outside its session, and reads back whether a session
 * survives an error. make_cancel_handle takes what a second connection needs. cancel uses that on
 * a detached thread so the caller does not wait. server_session tells a lost session apart from a
 * live one, with or without an open transaction.
 */
#include "mysql_connection.hpp"

#include <errmsg.h>
#include <mysqld_error.h>
#include <pthread.h>

#include <system_error>
#include <thread>

namespace db_client {

MysqlCancel make_cancel_handle(MysqlConnection& connection)
{
    int socket = -1;
    // When the library cannot report the socket, it is kept as -1.
    if (mariadb_get_infov(connection.handle(), MARIADB_CONNECTION_SOCKET, &socket) != 0)
        socket = -1;
    return MysqlCancel { connection.options(), connection.connection_id(), socket };
}

void cancel(MysqlCancel const& handle)
{
    try {
        // The handle is copied into the thread, so the thread keeps its own options and id after
        // the caller's handle is gone.
        std::thread([handle] {
            pthread_setname_np(pthread_self(), "db-mysql-cancel");
            (void)kill_query(handle.options, handle.connection_id);
        }).detach();
    } catch (std::system_error const&) {
        // No thread, no cancel: the statement runs to its end.
    }
}

ServerSession server_session(MysqlConnection const& connection)
{
    MYSQL* mysql = connection.handle();
    // The last error on the handle is checked before the status, because a lost session has no
    // status worth reading.
    switch (mysql_errno(mysql)) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    // A TLS session whose stream broke (the peer gone mid-record) cannot go on either.
    case CR_SSL_CONNECTION_ERROR:
    case ER_CONNECTION_KILLED:
        return { true, TransactionState::None };
    default:
        break;
    }
    unsigned int status = 0;
    // When the status cannot be read, the result is a default ServerSession.
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return {};
    return { false, (status & SERVER_STATUS_IN_TRANS) != 0 ? TransactionState::Open : TransactionState::None };
}

} // namespace db_client
