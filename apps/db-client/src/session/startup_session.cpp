/*
 * Builds the sample workspace's session in order, waiting for each reply before the next step, so
 * the sample database is connected and the first query answered before the demo connections are
 * appended after it.
 */
#include "startup_session.hpp"

#include "sample_database.hpp"

namespace db_client {

Session build_startup_session()
{
    Session session;
    session.set_connections({ sample_connection() });
    session.connect_active();
    session.wait_for_replies();
    session.run_query(std::string(FIRST_QUERY));
    session.wait_for_replies();
    auto connections = session.connections();
    for (auto& demo : demo_connections())
        connections.push_back(std::move(demo));
    session.set_connections(std::move(connections));
    return session;
}

} // namespace db_client
