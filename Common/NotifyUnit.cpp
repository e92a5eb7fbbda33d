/*
 * Passes postings and observer registrations on to the default notification center. The shorter
 * overloads fill in what the caller left out, a null object or an empty dictionary, and call the
 * fullest one, so each posting reaches the center through a single call. An observer can be
 * removed for one name or altogether.
 */
#include "Common/NotifyUnit.h"

#include <utility>

Platform::NotificationCenter& NotifyUnit::notyfyInstance()
{
    return Platform::NotificationCenter::defaultCenter();
}

void NotifyUnit::postNotificationName(const QString& name)
{
    // A posting without an object carries nullptr, so a handler registered for a particular object
    // does not run for it.
    postNotificationName(name, notyfyObject, Platform::PlistDict());
}

void NotifyUnit::postNotificationName(const QString& name, const void* object)
{
    postNotificationName(name, object, Platform::PlistDict());
}

void NotifyUnit::postNotificationName(const QString& name, const Platform::PlistDict& userInfo)
{
    postNotificationName(name, notyfyObject, userInfo);
}

void NotifyUnit::postNotificationName(const QString& name, const void* object, const Platform::PlistDict& userInfo)
{
    notyfyInstance().postNotificationName(name, object, userInfo);
}

void NotifyUnit::addObserver(Platform::NotificationObserver& observer, Handler handler, const QString& name)
{
    addObserver(observer, std::move(handler), name, notyfyObject);
}

void NotifyUnit::addObserver(Platform::NotificationObserver& observer, Handler handler, const QString& name,
                             const void* object)
{
    notyfyInstance().addObserver(observer, name, std::move(handler), object);
}

void NotifyUnit::removeObserver(Platform::NotificationObserver& observer)
{
    notyfyInstance().removeObserver(observer);
}

void NotifyUnit::removeObserver(Platform::NotificationObserver& observer, const QString& name)
{
    notyfyInstance().removeObserver(observer, name);
}
