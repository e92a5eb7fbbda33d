#include "Platform/RunLoop.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <deque>
#include <map>
#include <memory>

namespace Platform {

namespace {

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Main thread only: the open sessions and what waits for their end, in the order it came.
int openSessions = 0;
std::deque<std::function<void()>>& heldUntilNoSession()
{
    static std::deque<std::function<void()>> held;
    return held;
}

// Runs what was held, one at a time: one of them may open a session of its own, and then the
// rest waits for that one to end.
void runHeld()
{
    auto& held = heldUntilNoSession();
    while (!held.empty() && openSessions == 0) {
        std::function<void()> fn = std::move(held.front());
        held.pop_front();
        fn();
    }
}

struct Perform {
    std::unique_ptr<QTimer> timer;
    bool hasContext = false;
    QObject* context = nullptr; // for cancelPerforms; may dangle, compared only
    QPointer<QObject> liveContext;
    std::function<void()> fn;
};

// The performs of this thread by id. A perform stays here until it runs or is cancelled, so a
// perform held by a modal session can still be cancelled.
std::map<int, Perform>& threadPerforms()
{
    thread_local std::map<int, Perform> performs;
    return performs;
}

std::atomic<int> lastPerformId{0};

void runPerform(int id)
{
    auto& performs = threadPerforms();
    const auto found = performs.find(id);
    if (found == performs.end())
        return;
    Perform perform = std::move(found->second);
    performs.erase(found);
    // The timer is the sender of the signal that got us here; it may not be deleted inside it.
    perform.timer.release()->deleteLater();
    if (perform.hasContext && !perform.liveContext)
        return;
    perform.fn();
}

void performDue(int id)
{
    // Only the main run loop has modes; a worker's loop runs its performs when they fall due.
    if (!onMainThread()) {
        runPerform(id);
        return;
    }
    Modal::whenNoModalSession([id] { runPerform(id); });
}

} // namespace

int RunLoop::performAfterDelay(std::function<void()> fn, double seconds, QObject* context)
{
    const int id = ++lastPerformId;
    Perform perform;
    perform.timer = std::make_unique<QTimer>();
    perform.hasContext = context != nullptr;
    perform.context = context;
    perform.liveContext = context;
    perform.fn = std::move(fn);
    QTimer* timer = perform.timer.get();
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [id] { performDue(id); });
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, double(INT_MAX)) : 0.0;
    timer->start(int(std::lround(ms)));
    threadPerforms().emplace(id, std::move(perform));
    return id;
}

void RunLoop::cancelPerform(int id)
{
    threadPerforms().erase(id);
}

void RunLoop::cancelPerforms(QObject* context)
{
    std::erase_if(threadPerforms(), [&](const auto& entry) { return entry.second.context == context; });
}

void RunLoop::cancelAllPerforms()
{
    threadPerforms().clear();
    if (onMainThread())
        heldUntilNoSession().clear();
}

Modal::Session::Session() : m_counted(onMainThread())
{
    if (m_counted)
        ++openSessions;
}

Modal::Session::~Session()
{
    if (!m_counted || --openSessions > 0)
        return;
    // What waited runs from the event loop, not inside the code that closed the session.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, runHeld, Qt::QueuedConnection);
    else
        runHeld();
}

bool Modal::isModalSessionActive()
{
    return onMainThread() && openSessions > 0;
}

void Modal::whenNoModalSession(std::function<void()> fn)
{
    if (openSessions == 0 && heldUntilNoSession().empty()) {
        fn();
        return;
    }
    heldUntilNoSession().push_back(std::move(fn));
}

} // namespace Platform
