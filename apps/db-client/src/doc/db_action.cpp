#include "db_action.hpp"

namespace db_client {

AddConnection add_connection_from(SavedConnection const& connection)
{
    return AddConnection {
        .id = connection.id.to_text(),
        .name = connection.name,
        .engine = std::string(engine_key(connection.engine)),
        .host = connection.host,
        .port = connection.port,
        .database = connection.database,
        .user = connection.user,
        .file_path = connection.file_path,
    };
}

} // namespace db_client
