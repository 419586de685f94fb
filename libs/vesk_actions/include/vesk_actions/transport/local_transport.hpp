#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "vesk_actions/resource/encoded_action.hpp"

namespace vesk_actions::transport {

/// Carries applied actions to the collaborators of this process. Each peer has its own queue:
/// `replicate` appends the action to every peer's queue, and a peer takes its actions in the
/// order they were replicated. Safe to use from any thread.
class LocalTransport {
public:
    using PeerId = std::size_t;

    /// A new peer; it receives what is replicated from now on.
    PeerId add_peer();
    void replicate(resource::EncodedAction const& action);
    /// The actions replicated for this peer since it last took them, oldest first.
    std::vector<resource::EncodedAction> take(PeerId peer);

private:
    std::mutex m_mutex;
    std::vector<std::deque<resource::EncodedAction>> m_queues;
};

} // namespace vesk_actions::transport
