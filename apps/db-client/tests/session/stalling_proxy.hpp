#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace db_client::testing_support {

/// A TCP proxy on 127.0.0.1 in front of a server port that can stop forwarding, as a network
/// that stalls mid-query does: connections stay open, nothing passes either way, and new
/// connections wait in the listen queue.
class StallingProxy {
public:
    explicit StallingProxy(std::uint16_t target_port);
    StallingProxy(StallingProxy const&) = delete;
    StallingProxy& operator=(StallingProxy const&) = delete;
    ~StallingProxy();

    std::uint16_t port() const { return m_port; }
    void set_forwarding(bool forwarding) { m_forwarding = forwarding; }

private:
    void run();

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::uint16_t m_target_port;
    std::atomic<bool> m_forwarding { true };
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};

} // namespace db_client::testing_support
