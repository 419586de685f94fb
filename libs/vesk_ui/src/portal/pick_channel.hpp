#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "vesk_ui/portal/pick_request.hpp"

namespace vesk_ui::portal {

/// The one-answer channel between a request's thread and the program's receiver.
class PickChannel {
public:
    /// False when the receiver has gone; the answer is dropped.
    bool send(PickAnswer answer);
    void close_sender();
    PickOutcome try_receive();

    /// Marks the receiver gone and runs the hook, if any.
    void close_receiver();
    bool is_receiver_gone() const;
    /// Runs `hook` when the receiver goes (at once if it has gone), replacing an earlier hook.
    /// The hook runs under the channel's lock, on the receiver's thread: it must only wake or
    /// post, never block. `clear_hook` returns once no hook can run any more.
    void on_receiver_gone(std::function<void()> hook);
    void clear_hook();

private:
    mutable std::mutex m_mutex;
    std::optional<PickAnswer> m_answer;
    std::function<void()> m_hook;
    bool m_sender_gone = false;
    bool m_receiver_gone = false;
};

/// The request thread's end: sends at most one answer; going away without one closes the
/// channel, which the receiver reads as `Closed`.
class PickSender {
public:
    explicit PickSender(std::shared_ptr<PickChannel> channel);
    PickSender(PickSender&&) noexcept = default;
    PickSender& operator=(PickSender&&) = delete;
    ~PickSender();

    void send(PickAnswer answer);
    PickChannel& channel() { return *m_channel; }

private:
    std::shared_ptr<PickChannel> m_channel;
};

} // namespace vesk_ui::portal
