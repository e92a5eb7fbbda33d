#pragma once

#include "Platform/NotificationCenter.h"
#include "Platform/PlistValue.h"

#include <QString>

// The one door through which the system posts and observes its named notifications, on the
// process's default notification center. Posting is synchronous: every matching handler runs on
// the posting thread before the post returns. Whatever must be posted later or coalesced goes
// through Platform::NotificationQueue at its poster.
class NotifyUnit {
public:
    using Handler = Platform::NotificationCenter::Handler;

    static Platform::NotificationCenter& notyfyInstance();
    // The object of a posting that names none.
    static constexpr const void* notyfyObject = nullptr;

    static void postNotificationName(const QString& name);
    static void postNotificationName(const QString& name, const void* object);
    static void postNotificationName(const QString& name, const Platform::PlistDict& userInfo);
    static void postNotificationName(const QString& name, const void* object, const Platform::PlistDict& userInfo);

    // The handler runs for every posting of the name, whatever its object.
    static void addObserver(Platform::NotificationObserver& observer, Handler handler, const QString& name);
    // Only for postings with that object; any object when it is nullptr.
    static void addObserver(Platform::NotificationObserver& observer, Handler handler, const QString& name,
                            const void* object);

    static void removeObserver(Platform::NotificationObserver& observer);
    static void removeObserver(Platform::NotificationObserver& observer, const QString& name);
};
