/*
 * Builds save-file requests and answers each on a thread of its own. send moves the request into a
 * new thread, which either asks the desktop or, when a PickScript is attached, records what was
 * asked and waits for the test to answer. PickScriptState is a mutex and condition variable over
 * what was asked and what was given. PickReceiver polls the shared channel, and on destruction
 * closes it and joins the thread.
 */
#include "vesk_ui/portal/pick_request.hpp"

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <utility>

#include "desktop_pick.hpp"
#include "pick_channel.hpp"

namespace vesk_ui::portal {

/// What a script was asked and what it answers; shared by the test and the request's thread.
class PickScriptState {
public:
    void record(PickScript::Asked asked)
    {
        {
            std::lock_guard lock(m_mutex);
            m_asked = std::move(asked);
        }
        m_changed.notify_all();
    }

    /// An answer, or nothing to close without one.
    void give(std::optional<PickAnswer> answer)
    {
        {
            std::lock_guard lock(m_mutex);
            m_given = std::move(answer);
        }
        m_changed.notify_all();
    }

    void abandon()
    {
        {
            std::lock_guard lock(m_mutex);
            m_abandoned = true;
        }
        m_changed.notify_all();
    }

    /// What the test gave; nothing when the receiver went away first.
    std::optional<std::optional<PickAnswer>> wait_for_answer()
    {
        std::unique_lock lock(m_mutex);
        // Given is checked before abandoned, so an answer given before the receiver left is still
        // returned.
        m_changed.wait(lock, [&] { return m_given || m_abandoned; });
        if (!m_given)
            return std::nullopt;
        // Emptied again so a later wait blocks until the next answer.
        return std::exchange(m_given, std::nullopt);
    }

    PickScript::Asked wait_until_asked()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_asked.has_value(); });
        // The asked value stays set, so later calls return at once with a copy.
        return *m_asked;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<PickScript::Asked> m_asked;
    // The outer optional says whether the test has acted yet; the inner one holds an answer, or
    // nothing for a close.
    std::optional<std::optional<PickAnswer>> m_given;
    bool m_abandoned = false;
};

namespace {

/// Linux keeps 15 bytes of a thread's name.
constexpr std::size_t THREAD_NAME_LIMIT = 15;

std::string current_thread_name()
{
    char name[THREAD_NAME_LIMIT + 1] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

void answer_from_script(PickScriptState& script, PickSender sender)
{
    // If the receiver is destroyed first, the hook wakes the wait below, so the receiver's join
    // does not block until the test answers. Clearing the hook afterwards means it cannot fire
    // once this call has returned.
    sender.channel().on_receiver_gone([&script] { script.abandon(); });
    auto given = script.wait_for_answer();
    sender.channel().clear_hook();
    // Without an answer the sender is simply dropped when the function ends, and the receiver then
    // reads Closed.
    if (given && *given)
        sender.send(std::move(**given));
}

} // namespace

FileFilter::FileFilter(std::string name)
    : m_name(std::move(name))
{
}

FileFilter FileFilter::glob(std::string pattern) &&
{
    m_globs.push_back(std::move(pattern));
    return std::move(*this);
}

PickRequest PickRequest::save(std::string title, std::string accept_label, std::string suggested_name)
{
    PickRequest request;
    request.m_title = std::move(title);
    request.m_accept_label = std::move(accept_label);
    request.m_suggested_name = std::move(suggested_name);
    return request;
}

PickRequest PickRequest::filter(FileFilter filter) &&
{
    m_filters.push_back(std::move(filter));
    return std::move(*this);
}

PickRequest PickRequest::thread_name(std::string name) &&
{
    m_thread_name = std::move(name);
    return std::move(*this);
}

PickRequest PickRequest::scripted(PickScript const& script) &&
{
    m_script = script.state();
    return std::move(*this);
}

PickReceiver PickRequest::send() &&
{
    auto channel = std::make_shared<PickChannel>();
    std::shared_ptr<PickScriptState> script = std::exchange(m_script, nullptr);
    try {
        std::thread thread([request = std::move(*this), script, channel]() mutable {
            // Cut to the 15-byte limit, since Linux refuses a longer name.
            pthread_setname_np(pthread_self(), request.m_thread_name.substr(0, THREAD_NAME_LIMIT).c_str());
            PickSender sender(channel);
            if (!script) {
                pick_on_desktop(request, std::move(sender));
                return;
            }
            script->record({ std::move(request), current_thread_name() });
            answer_from_script(*script, std::move(sender));
        });
        return PickReceiver(std::move(channel), std::move(thread));
    } catch (std::system_error const& error) {
        // When no thread can start, the receiver still gets a Failed answer and then Closed, and
        // its empty thread is never joined.
        channel->send(Failed { std::string("cannot start the dialog's thread: ") + error.what() });
        channel->close_sender();
        return PickReceiver(std::move(channel), std::thread());
    }
}

PickReceiver::PickReceiver(std::shared_ptr<PickChannel> channel, std::thread thread)
    : m_channel(std::move(channel))
    , m_thread(std::move(thread))
{
}

PickReceiver::~PickReceiver()
{
    // Closing before joining fires the hook that releases a scripted thread still waiting for its
    // answer.
    if (m_channel)
        m_channel->close_receiver();
    if (m_thread.joinable())
        m_thread.join();
}

PickOutcome PickReceiver::try_receive()
{
    return m_channel ? m_channel->try_receive() : PickOutcome(Closed {});
}

PickScript::PickScript()
    : m_state(std::make_shared<PickScriptState>())
{
}

void PickScript::answer(PickAnswer answer) const
{
    m_state->give(std::move(answer));
}

void PickScript::close() const
{
    m_state->give(std::nullopt);
}

PickScript::Asked PickScript::wait_until_asked() const
{
    return m_state->wait_until_asked();
}

} // namespace vesk_ui::portal
