#pragma once

#include <string>

#include "uuid.hpp"

namespace db_client {

/// A named query shared with everyone in the workspace.
struct SavedQuery {
    Uuid id;
    std::string name;
    std::string sql;

    bool operator==(SavedQuery const&) const = default;
};

} // namespace db_client
