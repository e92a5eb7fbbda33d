#include "Platform/CredentialStore.h"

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

// A separator that cannot occur in either part keeps ("a", "bc") and ("ab", "c") apart.
QString secretKey(const QString& service, const QString& account)
{
    return service + QChar(0) + account;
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

std::optional<QString> MemoryCredentialStore::password(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_secrets.constFind(secretKey(service, account));
    if (found == m_secrets.constEnd())
        return std::nullopt;
    return *found;
}

bool MemoryCredentialStore::setPassword(const QString& service, const QString& account, const QString& password)
{
    std::lock_guard lock(m_mutex);
    m_secrets.insert(secretKey(service, account), password);
    return true;
}

bool MemoryCredentialStore::removePassword(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    return m_secrets.remove(secretKey(service, account)) > 0;
}

} // namespace Platform
