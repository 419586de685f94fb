#include "stalling_proxy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace db_client::testing_support {

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Port 0 asks the kernel to choose a free port at bind time.
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

/// One client connection and the proxy's connection to the server for it.
struct Pair {
    // -1 marks a closed side. run drops any pair whose client is negative.
    int client = -1;
    int server = -1;
};

void close_pair(Pair& pair)
{
    ::close(pair.client);
    ::close(pair.server);
    // Both descriptors are reset to -1 instead of erasing the pair here, which keeps the pairs in
    // step with the poll list until the sweep after the loop.
    pair = {};
}

/// Copies what is readable on `from` to `to`; false when either side has closed.
bool pass_on(int from, int to)
{
    // One recv per call: whatever is left unread is reported by the next poll.
    std::array<char, 16384> buffer;
    ssize_t const read = ::recv(from, buffer.data(), buffer.size(), 0);
    if (read <= 0)
        return false;
    for (ssize_t sent = 0; sent < read;) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
        // The error closes the pair. The loop repeats partial sends until every byte read has been
        // written.
        ssize_t const written = ::send(to, buffer.data() + sent, std::size_t(read - sent), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

} // namespace

StallingProxy::StallingProxy(std::uint16_t target_port)
    : m_target_port(target_port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // Any setup failure aborts the whole test process. getsockname fills in the port the kernel
    // chose.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    m_port = ntohs(address.sin_port);
    // The thread starts last, after the listener and port are ready.
    m_thread = std::thread([this] { run(); });
}

StallingProxy::~StallingProxy()
{
    // The thread checks the stop flag at most about 10 ms apart, through the sleep or the poll
    // timeout, so the join returns soon after.
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
}

void StallingProxy::run()
{
    std::vector<Pair> pairs;
    while (!m_stopping) {
        // When stalled, the listener and all pairs are left unwatched, so nothing is accepted,
        // read or written.
        if (!m_forwarding) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Layout of the poll list: the listener is at 0, and pair i has its client at 1 + 2i and
        // its server at 2 + 2i. The indexing below depends on this.
        std::vector<pollfd> watched { { m_listener, POLLIN, 0 } };
        for (auto const& pair : pairs) {
            watched.push_back({ pair.client, POLLIN, 0 });
            watched.push_back({ pair.server, POLLIN, 0 });
        }
        // The 10 ms timeout lets the flags be checked again while idle. A poll error is treated
        // like a timeout.
        if (::poll(watched.data(), watched.size(), 10) <= 0)
            continue;
        for (std::size_t index = 0; index < pairs.size(); ++index) {
            Pair& pair = pairs[index];
            short const client_events = watched[1 + 2 * index].revents;
            short const server_events = watched[2 + 2 * index].revents;
            bool open = true;
            if (client_events != 0)
                open = pass_on(pair.client, pair.server);
            // Once the client side has closed, the server side is not read in this round.
            if (open && server_events != 0)
                open = pass_on(pair.server, pair.client);
            if (!open)
                close_pair(pair);
        }
        // Closed pairs are removed only after the loop, so the indices used above stay aligned
        // with the poll list.
        std::erase_if(pairs, [](Pair const& pair) { return pair.client < 0; });
        if ((watched[0].revents & POLLIN) != 0) {
            // The connect to the target blocks this thread. A pair whose accept or connect fails
            // is closed, and a new pair is first polled on the next round.
            Pair pair { ::accept(m_listener, nullptr, nullptr), ::socket(AF_INET, SOCK_STREAM, 0) };
            sockaddr_in const target = loopback(m_target_port);
            if (pair.client >= 0 && ::connect(pair.server, reinterpret_cast<sockaddr const*>(&target), sizeof target) == 0)
                pairs.push_back(pair);
            else
                close_pair(pair);
        }
    }
    // Connections still open when the proxy stops are closed here.
    for (auto& pair : pairs)
        close_pair(pair);
}

} // namespace db_client::testing_support
