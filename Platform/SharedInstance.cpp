#include "Platform/SharedInstance.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace Platform {

namespace {

struct Registry {
    std::mutex mutex;
    // In the order the instances were made.
    std::vector<void (*)()> drops;
    bool dropAtExitAdded = false;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void SharedInstances::add(Drop drop)
{
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    shared.drops.push_back(drop);
    // Post routines run while the application object is still whole.
    if (!std::exchange(shared.dropAtExitAdded, true))
        qAddPostRoutine(&SharedInstances::dropAll);
}

void SharedInstances::remove(Drop drop)
{
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    const auto found = std::find(shared.drops.rbegin(), shared.drops.rend(), drop);
    if (found != shared.drops.rend())
        shared.drops.erase(std::next(found).base());
}

void SharedInstances::dropAll()
{
    for (;;) {
        Drop drop = nullptr;
        {
            Registry& shared = registry();
            const std::lock_guard lock(shared.mutex);
            if (shared.drops.empty())
                return;
            drop = shared.drops.back();
            shared.drops.pop_back();
        }
        // Outside the lock: a destructor may use other shared instances.
        drop();
    }
}

} // namespace Platform
