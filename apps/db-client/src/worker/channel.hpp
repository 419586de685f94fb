#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace db_client {

/// An unbounded first-in first-out channel between two threads. Each end is move-only and
/// closes the channel when destroyed, so the other side learns that its peer has gone.
template<class T>
class ChannelState {
public:
    /// False when the receiver has gone; the value is dropped.
    bool send(T value)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_receiver_closed)
                return false;
            m_queue.push_back(std::move(value));
        }
        m_ready.notify_one();
        return true;
    }

    /// Waits for the next value; nothing once the queue is empty and the sender has gone.
    std::optional<T> receive()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_queue.empty() || m_sender_closed; });
        return pop_locked();
    }

    /// The next value if one is queued now.
    std::optional<T> try_receive()
    {
        std::lock_guard lock(m_mutex);
        return pop_locked();
    }

    void close_sender()
    {
        {
            std::lock_guard lock(m_mutex);
            m_sender_closed = true;
        }
        m_ready.notify_all();
    }

    void close_receiver()
    {
        std::lock_guard lock(m_mutex);
        m_receiver_closed = true;
        m_queue.clear();
    }

private:
    std::optional<T> pop_locked()
    {
        if (m_queue.empty())
            return std::nullopt;
        std::optional<T> value(std::move(m_queue.front()));
        m_queue.pop_front();
        return value;
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<T> m_queue;
    bool m_sender_closed = false;
    bool m_receiver_closed = false;
};

template<class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<ChannelState<T>> state)
        : m_state(std::move(state))
    {
    }
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept
    {
        close();
        m_state = std::move(other.m_state);
        return *this;
    }
    ~Sender() { close(); }

    /// False when the receiving end has gone.
    [[nodiscard]] bool send(T value) { return m_state && m_state->send(std::move(value)); }

private:
    void close()
    {
        if (m_state)
            m_state->close_sender();
    }
    std::shared_ptr<ChannelState<T>> m_state;
};

template<class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<ChannelState<T>> state)
        : m_state(std::move(state))
    {
    }
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept
    {
        close();
        m_state = std::move(other.m_state);
        return *this;
    }
    ~Receiver() { close(); }

    /// Blocks until a value arrives; nothing when the sender has gone and the queue is empty.
    std::optional<T> receive() { return m_state ? m_state->receive() : std::nullopt; }
    std::optional<T> try_receive() { return m_state ? m_state->try_receive() : std::nullopt; }

private:
    void close()
    {
        if (m_state)
            m_state->close_receiver();
    }
    std::shared_ptr<ChannelState<T>> m_state;
};

template<class T>
std::pair<Sender<T>, Receiver<T>> make_channel()
{
    auto state = std::make_shared<ChannelState<T>>();
    return { Sender<T>(state), Receiver<T>(state) };
}

} // namespace db_client
