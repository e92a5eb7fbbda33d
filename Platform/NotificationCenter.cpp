/*
 * Delivers named notifications to registered handlers on the posting thread, and queues postings
 * for later. A posting copies the matching registrations under the center's lock, releases it,
 * then runs each handler through its registration, which records the threads inside it. Removal
 * first takes registrations out of the list, then waits for running calls to end. Observers and
 * centers point at each other, so whichever is destroyed first unhooks itself from the other. The
 * queue collects requests under its own lock and posts them as a batch to the default center.
 */
#include "Platform/NotificationCenter.h"

#include "Platform/RunLoop.h"

#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace Platform {

// One addObserver call. A registration removed while its handler runs on another thread waits
// for that call to end, so that no handler runs once removeObserver (or the observer's
// destructor) has returned. A handler that removes its own registration does not wait for itself.
struct NotificationCenter::Registration {
    NotificationObserver* observer;
    QString name;
    Handler handler;
    const void* object;

    std::mutex mutex;
    std::condition_variable callEnded;
    bool active = true;
    std::vector<std::thread::id> callers; // threads inside the handler now

    bool matches(const Notification& notification) const
    {
        // The object is compared by address only and never dereferenced here.
        return (name.isEmpty() || name == notification.name) && (!object || object == notification.object);
    }

    void deliver(const Notification& notification)
    {
        const std::thread::id self = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex);
            // A posting's snapshot may still hold a registration removed since it was taken; the
            // flag, read under the same lock that guards callers, stops the call here.
            if (!active)
                return;
            callers.push_back(self);
        }
        // Ends the call even when the handler throws, so a remover never waits forever.
        struct CallEnd {
            Registration& registration;
            std::thread::id self;
            ~CallEnd()
            {
                std::lock_guard lock(registration.mutex);
                auto& callers = registration.callers;
                // Takes out a single entry: a thread whose handler posts again and re-enters is
                // listed twice, and the outer call must stay counted until it returns.
                callers.erase(std::find(callers.begin(), callers.end(), self));
                registration.callEnded.notify_all();
            }
        } end{*this, self};
        // Runs without the lock, so the handler may post again or remove this very registration.
        handler(notification);
    }

    void deactivate()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        // Set before the wait, so no new call can join while the present ones drain.
        active = false;
        callEnded.wait(lock, [&] {
            // With callers {A, B}, a removal on thread A waits until B's entry is gone and goes on
            // with {A}; an empty list passes at once.
            return std::all_of(callers.begin(), callers.end(), [&](std::thread::id id) { return id == self; });
        });
    }
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::~NotificationCenter()
{
    // Without this, an observer destroyed later would call removeObserver on a center that is
    // gone.
    for (NotificationObserver* observer : registeredObservers())
        observer->forgetCenter(this);
}

// Lists one pointer per registration, so an observer may appear several times; forgetting or
// removing it a second time finds nothing to do.
std::vector<NotificationObserver*> NotificationCenter::registeredObservers()
{
    std::vector<NotificationObserver*> observers;
    std::lock_guard lock(m_mutex);
    for (const auto& registration : m_registrations)
        observers.push_back(registration->observer);
    return observers;
}

void NotificationCenter::addObserver(NotificationObserver& observer, const QString& name, Handler handler,
                                     const void* object)
{
    auto registration = std::make_shared<Registration>();
    registration->observer = &observer;
    registration->name = name;
    registration->handler = std::move(handler);
    registration->object = object;
    {
        std::lock_guard lock(m_mutex);
        m_registrations.push_back(std::move(registration));
    }
    // Taken after the center's lock is released, so the two are not held together. The search
    // keeps one entry per center, however many registrations the observer has.
    std::lock_guard lock(observer.m_mutex);
    if (std::find(observer.m_centers.begin(), observer.m_centers.end(), this) == observer.m_centers.end())
        observer.m_centers.push_back(this);
}

void NotificationCenter::removeObserver(NotificationObserver& observer)
{
    removeRegistrations([&](const Registration& r) { return r.observer == &observer; });
    observer.forgetCenter(this);
}

void NotificationCenter::removeObserver(NotificationObserver& observer, const QString& name)
{
    // The name is compared exactly: an empty one ends only registrations made with an empty name.
    // The observer keeps its pointer to the center even if no registration is left.
    removeRegistrations([&](const Registration& r) { return r.observer == &observer && r.name == name; });
}

void NotificationCenter::removeAllObservers()
{
    for (NotificationObserver* observer : registeredObservers())
        removeObserver(*observer);
}

void NotificationCenter::removeRegistrations(const std::function<bool(const Registration&)>& which)
{
    std::vector<std::shared_ptr<Registration>> removed;
    {
        std::lock_guard lock(m_mutex);
        // The stable form keeps the delivery order of those that stay: taking x out of [a, x, b]
        // gives [a, b, x], split at x.
        const auto split = std::stable_partition(m_registrations.begin(), m_registrations.end(),
                                                 [&](const auto& r) { return !which(*r); });
        std::move(split, m_registrations.end(), std::back_inserter(removed));
        m_registrations.erase(split, m_registrations.end());
    }
    // Outside the center's lock: a handler that is running may post or remove in turn.
    for (const auto& registration : removed)
        registration->deactivate();
}

void NotificationCenter::postNotification(const Notification& notification)
{
    // Shared ownership keeps each registration alive through the delivery, even when it is removed
    // from the center meanwhile.
    std::vector<std::shared_ptr<Registration>> snapshot;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& registration : m_registrations) {
            if (registration->matches(notification))
                snapshot.push_back(registration);
        }
    }
    for (const auto& registration : snapshot)
        registration->deliver(notification);
}

void NotificationCenter::postNotificationName(const QString& name, const void* object, const PlistDict& userInfo)
{
    postNotification(Notification{name, object, userInfo});
}

NotificationObserver::~NotificationObserver()
{
    // Works on a copy because removeObserver comes back through forgetCenter, which locks the same
    // mutex and shrinks m_centers.
    std::vector<NotificationCenter*> centers;
    {
        std::lock_guard lock(m_mutex);
        centers = m_centers;
    }
    for (NotificationCenter* center : centers)
        center->removeObserver(*this);
}

void NotificationObserver::forgetCenter(NotificationCenter* center)
{
    std::lock_guard lock(m_mutex);
    m_centers.erase(std::remove(m_centers.begin(), m_centers.end(), center), m_centers.end());
}

NotificationQueue& NotificationQueue::defaultQueue()
{
    static NotificationQueue queue;
    return queue;
}

void NotificationQueue::enqueueWhenIdle(const Notification& notification)
{
    std::lock_guard lock(m_mutex);
    // Only names are compared, so a later request's object and userInfo are dropped in favour of
    // the first one's.
    const bool waiting = std::any_of(m_pending.begin(), m_pending.end(),
                                     [&](const Notification& n) { return n.name == notification.name; });
    if (waiting)
        return;
    m_pending.push_back(notification);
    // One scheduled call posts the whole batch. Without an application object there is no loop to
    // queue to, and the request just stays in the list.
    if (m_scheduled || !QCoreApplication::instance())
        return;
    m_scheduled = true;
    // Queued to the main thread's loop: it runs once the events already waiting are handled.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { Modal::whenNoModalSession([this] { postPending(); }); },
        Qt::QueuedConnection);
}

int NotificationQueue::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_pending.size());
}

void NotificationQueue::discardPending()
{
    std::lock_guard lock(m_mutex);
    m_pending.clear();
    // A call already queued still runs and posts whatever is waiting by then, possibly nothing.
    m_scheduled = false;
}

void NotificationQueue::postPending()
{
    std::vector<Notification> due;
    {
        std::lock_guard lock(m_mutex);
        // Emptying the list and clearing the flag together, before posting, lets a handler enqueue
        // the same name again and get a new round.
        due.swap(m_pending);
        m_scheduled = false;
    }
    for (const Notification& notification : due)
        NotificationCenter::defaultCenter().postNotification(notification);
}

} // namespace Platform
