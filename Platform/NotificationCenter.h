#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

struct Notification {
    QString name;
    const void* object = nullptr;
    PlistDict userInfo;
};

class NotificationObserver;

// Named notifications, delivered synchronously on the posting thread to every matching
// observer. Delivery walks a snapshot of the registrations, so an observer may add or remove
// registrations (its own or others') from its handler; one removed during a delivery is not
// called afterwards.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // The handler runs for every posting of the name; with an object, only for postings with
    // that object. An empty name matches every name.
    void addObserver(NotificationObserver& observer, const QString& name, Handler handler,
                     const void* object = nullptr);
    void removeObserver(NotificationObserver& observer);
    void removeObserver(NotificationObserver& observer, const QString& name);

    void postNotification(const Notification& notification);
    void postNotificationName(const QString& name, const void* object = nullptr, const PlistDict& userInfo = {});

    // Ends every registration of every observer (tests).
    void removeAllObservers();

    NotificationCenter() = default;
    // Observers that outlive the center forget it; none of their handlers runs afterwards.
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    struct Registration;
    std::vector<NotificationObserver*> registeredObservers();
    void removeRegistrations(const std::function<bool(const Registration&)>& which);
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Registration>> m_registrations;
};

// The identity of an observer. An object that observes owns one; its registrations end when it
// is destroyed.
class NotificationObserver {
public:
    NotificationObserver() = default;
    ~NotificationObserver();
    NotificationObserver(const NotificationObserver&) = delete;
    NotificationObserver& operator=(const NotificationObserver&) = delete;

private:
    friend class NotificationCenter;
    void forgetCenter(NotificationCenter* center);
    std::vector<NotificationCenter*> m_centers;
    std::mutex m_mutex;
};

// Posting when the main run loop is idle. Requests with the same name that are waiting are
// coalesced into the first one. Posting waits while a modal session runs. Requests may come from
// any thread; the notifications are posted to the default center on the main thread.
class NotificationQueue {
public:
    static NotificationQueue& defaultQueue();
    void enqueueWhenIdle(const Notification& notification);
    // Number of notifications waiting (tests).
    int pendingCount() const;
    // Drops the notifications waiting; the next request schedules a posting again (tests).
    void discardPending();

private:
    NotificationQueue() = default;
    void postPending();
    mutable std::mutex m_mutex;
    std::vector<Notification> m_pending;
    bool m_scheduled = false;
};

} // namespace Platform
