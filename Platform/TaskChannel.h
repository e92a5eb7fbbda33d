#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Platform {

// The shared part of every channel: where the calls go and whether they still may.
class TaskChannelBase {
public:
    // No further call is delivered, also none already queued. Call it on the receiving thread
    // before the receiver goes away.
    void close() const;
    bool isOpen() const;

protected:
    TaskChannelBase() = default;
    explicit TaskChannelBase(QObject* receiver);
    // Queues the call to the receiver's thread; dropped when the channel is closed or was never
    // opened.
    void post(std::function<void()> call) const;

private:
    struct State {
        std::mutex mutex;
        QObject* receiver = nullptr; // lives on the receiving thread; null once closed
    };
    std::shared_ptr<State> m_state;
};

// One-way calls to an object that lives on another thread: each call is queued to the thread of
// the receiver (a QObject of that thread) and made there from its event loop, in the order the
// calls were sent, between whatever that thread is doing, never inside it. The sender does not
// wait and gets no result; arguments are copied. A channel is a cheap handle: copies share the
// same state, and closing one closes all.
template <typename Interface> class TaskChannel : public TaskChannelBase {
public:
    TaskChannel() = default;
    TaskChannel(Interface* target, QObject* receiver) : TaskChannelBase(receiver), m_target(target) {}

    template <typename... Params, typename... Args>
    void send(void (Interface::*operation)(Params...), Args&&... args) const
    {
        Interface* target = m_target;
        std::tuple<std::decay_t<Params>...> copied(std::forward<Args>(args)...);
        post([target, operation, copied = std::move(copied)]() mutable {
            std::apply([&](auto&... values) { (target->*operation)(values...); }, copied);
        });
    }

private:
    Interface* m_target = nullptr;
};

// Runs fn on the main thread and returns when it has run: a worker's way to show an alert and
// wait for the user. On the main thread it runs at once.
void runOnMainAndWait(const std::function<void()>& fn);

} // namespace Platform
