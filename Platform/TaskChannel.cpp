/*
 * Delivers calls to a receiver's thread through Qt's event queue, with a mutex-guarded receiver
 * pointer deciding whether they may still run. post() tests that pointer when queueing and the
 * queued call tests it again, so close() also stops calls already waiting.
 */
#include "Platform/TaskChannel.h"

#include <QCoreApplication>
#include <QThread>

namespace Platform {

TaskChannelBase::TaskChannelBase(QObject* receiver) : m_state(std::make_shared<State>())
{
    m_state->receiver = receiver;
}

void TaskChannelBase::close() const
{
    if (!m_state)
        return;
    const std::lock_guard lock(m_state->mutex);
    m_state->receiver = nullptr;
}

bool TaskChannelBase::isOpen() const
{
    if (!m_state)
        return false;
    const std::lock_guard lock(m_state->mutex);
    return m_state->receiver != nullptr;
}

void TaskChannelBase::post(std::function<void()> call) const
{
    if (!m_state)
        return;
    const std::lock_guard lock(m_state->mutex);
    if (!m_state->receiver)
        return;
    // The call runs on the receiver's thread, which is also where close() happens, so the test
    // there cannot race with it.
    QMetaObject::invokeMethod(
        m_state->receiver,
        [state = m_state, call = std::move(call)] {
            bool open = false;
            {
                const std::lock_guard stateLock(state->mutex);
                open = state->receiver != nullptr;
            }
            // The lock is released by now, so the call may itself use close() or post() on this
            // channel without deadlocking.
            if (open)
                call();
        },
        Qt::QueuedConnection);
}

void runOnMainAndWait(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, so fn is called directly.
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

} // namespace Platform
