#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace db_client::testing_support {

/// A real server process (python3, clear_text_server.py) that declines TLS and asks every client
/// for its password in clear text, listening on a loopback address of the caller's choice.
class ClearTextServer {
public:
    /// `engine` is "postgres" or "mysql". Fails the current test when it cannot start.
    ClearTextServer(std::string_view engine, std::string const& address);
    ~ClearTextServer();
    ClearTextServer(ClearTextServer const&) = delete;
    ClearTextServer& operator=(ClearTextServer const&) = delete;

    std::uint16_t port() const { return m_port; }
    /// Stops the server and returns what it reported, one line per connection event:
    /// "password TEXT", "done", "closed".
    std::vector<std::string> finish();

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::uint16_t m_port = 0;
    std::string m_pending;
};

} // namespace db_client::testing_support
