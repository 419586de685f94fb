#pragma once

#include "session.hpp"

namespace db_client {

/// The sample workspace's session: the sample database connected, the first query run and
/// answered, and the two demo connections listed after it.
Session build_startup_session();

} // namespace db_client
