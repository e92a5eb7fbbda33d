#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace Platform {

// Every shared instance of the process (window controllers, the job queue, the preferences...),
// each made on first use through SharedInstance. The registry drops them all, the last made
// first, before the application object goes: their windows must not outlive it, and a worker
// thread an instance owns is ended by its destructor while the application still runs. A test
// program drops them all after each test, so that the next use makes a fresh instance and no
// state of one test reaches the next.
class SharedInstances {
public:
    // Drops every shared instance, the last made first; one made again by a drop is dropped too.
    static void dropAll();

private:
    template <typename T> friend class SharedInstance;
    using Drop = void (*)();
    static void add(Drop drop);
    static void remove(Drop drop);
};

// The one instance of T, made on first use and kept by the registry until it drops it. Any
// thread may ask for it; the drops happen on the main thread, when no worker uses it any more.
// A class whose constructor is private befriends SharedInstance<T>.
template <typename T> class SharedInstance {
public:
    static T& get()
    {
        return get([] { return std::unique_ptr<T>(new T); });
    }

    // As get(), with the instance made by make() (a subclass, for example).
    template <typename Make> static T& get(Make make)
    {
        Slot& slot = theSlot();
        const std::lock_guard lock(slot.mutex);
        if (!slot.instance) {
            slot.instance = make();
            SharedInstances::add(&release);
        }
        return *slot.instance;
    }

    // Puts another instance in its place (tests); nullptr drops it, so the next use makes one.
    static void replace(std::unique_ptr<T> instance)
    {
        std::unique_ptr<T> previous;
        {
            Slot& slot = theSlot();
            const std::lock_guard lock(slot.mutex);
            if (slot.instance && !instance)
                SharedInstances::remove(&release);
            else if (!slot.instance && instance)
                SharedInstances::add(&release);
            previous = std::exchange(slot.instance, std::move(instance));
        }
    }

    // Drops the instance now (tests); the next use makes a fresh one.
    static void drop() { replace(nullptr); }

private:
    struct Slot {
        std::mutex mutex;
        std::unique_ptr<T> instance;
    };
    static Slot& theSlot()
    {
        static Slot slot;
        return slot;
    }
    // The registry's drop, which has already taken the entry out.
    static void release()
    {
        std::unique_ptr<T> previous;
        Slot& slot = theSlot();
        const std::lock_guard lock(slot.mutex);
        previous = std::move(slot.instance);
    }
};

} // namespace Platform
