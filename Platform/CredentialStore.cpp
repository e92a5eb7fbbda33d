#include "Platform/CredentialStore.h"

#include "Platform/MemoryCredentialStore.h"

#include <mutex>
#include <vector>

namespace Platform {

namespace {

struct SharedStore {
    std::mutex mutex;
    std::unique_ptr<CredentialStore> current = std::make_unique<MemoryCredentialStore>();
    // A replaced store stays alive until exit: another thread may still be inside a call on the
    // reference shared() gave it.
    std::vector<std::unique_ptr<CredentialStore>> retired;
};

SharedStore& sharedStore()
{
    static SharedStore store;
    return store;
}

} // namespace

CredentialStore& CredentialStore::shared()
{
    SharedStore& store = sharedStore();
    std::lock_guard lock(store.mutex);
    return *store.current;
}

void CredentialStore::setShared(std::unique_ptr<CredentialStore> replacement)
{
    SharedStore& store = sharedStore();
    std::lock_guard lock(store.mutex);
    store.retired.push_back(std::move(store.current));
    store.current = replacement ? std::move(replacement) : std::make_unique<MemoryCredentialStore>();
}

} // namespace Platform
