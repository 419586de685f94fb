/*
 * A mutex-guarded one-slot mailbox. The sender's thread stores one answer unless the receiver has
 * closed. The receiver takes that answer once by polling, and sees Closed only after the sender
 * closed with nothing left. Closing the receiver drops any answer and fires the one-shot hook.
 */
#include "pick_channel.hpp"

#include <utility>

namespace vesk_ui::portal {

bool PickChannel::send(PickAnswer answer)
{
    std::lock_guard lock(m_mutex);
    if (m_receiver_gone)
        return false;
    m_answer = std::move(answer);
    return true;
}

void PickChannel::close_sender()
{
    std::lock_guard lock(m_mutex);
    m_sender_gone = true;
}

PickOutcome PickChannel::try_receive()
{
    std::lock_guard lock(m_mutex);
    if (m_answer) {
        PickAnswer answer = std::move(*m_answer);
        m_answer.reset();
        return std::visit([](auto&& value) -> PickOutcome { return std::move(value); }, std::move(answer));
    }
    // The pending answer is checked first, so one sent just before the sender closed is still
    // delivered.
    if (m_sender_gone)
        return Closed {};
    return NothingYet {};
}

void PickChannel::close_receiver()
{
    std::lock_guard lock(m_mutex);
    m_receiver_gone = true;
    m_answer.reset();
    if (m_hook)
        std::exchange(m_hook, nullptr)();
}

bool PickChannel::is_receiver_gone() const
{
    std::lock_guard lock(m_mutex);
    return m_receiver_gone;
}

void PickChannel::on_receiver_gone(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    if (m_receiver_gone)
        hook();
    else
        m_hook = std::move(hook);
}

void PickChannel::clear_hook()
{
    std::lock_guard lock(m_mutex);
    m_hook = nullptr;
}

PickSender::PickSender(std::shared_ptr<PickChannel> channel)
    : m_channel(std::move(channel))
{
}

PickSender::~PickSender()
{
    // A moved-from sender holds no channel, so only the live one closes it.
    if (m_channel)
        m_channel->close_sender();
}

void PickSender::send(PickAnswer answer)
{
    m_channel->send(std::move(answer));
}

} // namespace vesk_ui::portal
