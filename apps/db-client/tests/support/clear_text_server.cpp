/*
 * Runs a python3 server script as a child process for client tests. The child's stdin and stdout
 * are pipes held by this object. The constructor blocks until the child's first line, which must
 * be "port N". `finish` closes the child's input, collects its remaining output lines and reaps
 * it. The destructor sends SIGTERM first and then calls `finish`.
 */
#include "clear_text_server.hpp"

#include <cstdint>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to `posix_spawnp` so the child inherits this process's environment.
extern char** environ;

namespace db_client::testing_support {

namespace {

/// Reads one line from the descriptor, keeping what follows it in `pending`; empty at the end.
std::string read_line(int descriptor, std::string& pending)
{
    // Returns a buffered line as soon as a newline is present, and otherwise reads up to 256 more
    // bytes. At end of output or on a read error it returns whatever is left, possibly a partial
    // line. An empty line and the end of output both return "", so callers cannot tell them apart.
    for (;;) {
        if (auto end = pending.find('\n'); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        char buffer[256];
        ssize_t const got = ::read(descriptor, buffer, sizeof buffer);
        if (got <= 0) {
            // Moved-from strings have an unspecified value, so `pending` is cleared explicitly.
            std::string rest = std::move(pending);
            pending.clear();
            return rest;
        }
        pending.append(buffer, std::size_t(got));
    }
}

} // namespace

ClearTextServer::ClearTextServer(std::string_view engine, std::string const& address)
{
    int input[2];
    int output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads from `input` and writes to `output`, and closes the parent's ends of both
    // pipes.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::string const engine_text(engine);
    std::string const script = CLEAR_TEXT_SERVER_SCRIPT;
    char const* argv[] = { "python3", script.c_str(), engine_text.c_str(), address.c_str(), nullptr };
    int const spawned = posix_spawnp(&m_pid, "python3", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // The parent's own copies of the child ends are closed first. Otherwise reading `m_output`
    // would never see end of output, and the child would never see its input end.
    m_input = input[1];
    m_output = output[0];
    if (spawned != 0) {
        // Resetting the pid keeps `finish` and the destructor from waiting on or signalling a
        // process that never started.
        m_pid = -1;
        ADD_FAILURE() << "python3 could not be started (scripts/packages.txt lists it)";
        return;
    }
    std::string const first = read_line(m_output, m_pending);
    if (!first.starts_with("port ")) {
        ADD_FAILURE() << "the clear-text server did not start: " << first;
        return;
    }
    // For example, "port 5433" becomes 5433. `std::stoi` throws if the text after "port " is not a
    // number.
    m_port = static_cast<std::uint16_t>(std::stoi(first.substr(5)));
}

// Each step resets its descriptor or pid to -1, so a second call, or the destructor after an
// explicit call, does nothing more.
std::vector<std::string> ClearTextServer::finish()
{
    std::vector<std::string> lines;
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
    if (m_output >= 0) {
        for (std::string line = read_line(m_output, m_pending); !line.empty(); line = read_line(m_output, m_pending))
            lines.push_back(line);
        ::close(m_output);
        m_output = -1;
    }
    if (m_pid > 0) {
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    return lines;
}

ClearTextServer::~ClearTextServer()
{
    // Signalling first keeps `waitpid` in `finish` from blocking on a child that is still serving.
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
    (void)finish();
}

} // namespace db_client::testing_support
