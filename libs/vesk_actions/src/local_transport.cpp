/*
 * Fans out replicated actions to one in-process queue per peer, with every access under one mutex.
 * Peer ids are indexes in the order peers were added. take moves out a peer's queue and empties
 * it, and an unknown id yields an empty list.
 */
#include "vesk_actions/transport/local_transport.hpp"

namespace vesk_actions::transport {

LocalTransport::PeerId LocalTransport::add_peer()
{
    std::lock_guard lock(m_mutex);
    m_queues.emplace_back();
    return m_queues.size() - 1;
}

void LocalTransport::replicate(resource::EncodedAction const& action)
{
    std::lock_guard lock(m_mutex);
    for (auto& queue : m_queues)
        queue.push_back(action);
}

std::vector<resource::EncodedAction> LocalTransport::take(PeerId peer)
{
    std::lock_guard lock(m_mutex);
    if (peer >= m_queues.size())
        return {};
    auto& queue = m_queues[peer];
    std::vector<resource::EncodedAction> taken(
        std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
    queue.clear();
    return taken;
}

} // namespace vesk_actions::transport
