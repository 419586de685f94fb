/*
 * Builds the replicated add action from a locally saved connection.
 */
#include "db_action.hpp"

namespace db_client {

AddConnection add_connection_from(SavedConnection const& connection)
{
    // The password is not copied; an empty CA file and an unchosen TLS mode become absent, so no
    // key is written for them.
    return AddConnection {
        .id = connection.id.to_text(),
        .name = connection.name,
        .engine = std::string(engine_key(connection.engine)),
        .host = connection.host,
        .port = connection.port,
        .database = connection.database,
        .user = connection.user,
        .file_path = connection.file_path,
        .tls_mode = connection.tls_mode ? std::optional<std::string>(tls_mode_key(*connection.tls_mode)) : std::nullopt,
        .tls_ca_file = connection.tls_ca_file.empty() ? std::nullopt : std::optional<std::string>(connection.tls_ca_file),
    };
}

} // namespace db_client
