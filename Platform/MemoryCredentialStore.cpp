/*
 * Keeps secrets in one hash under a key joined from service and account; each operation holds the
 * same mutex for its whole body, so calls from several threads run one after another.
 */
#include "Platform/MemoryCredentialStore.h"

namespace Platform {

namespace {

// A separator that cannot occur in either part keeps ("a", "bc") and ("ab", "c") apart.
QString secretKey(const QString& service, const QString& account)
{
    return service + QChar(0) + account;
}

} // namespace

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
    // The hash tells how many entries went, 0 or 1 here, so removing an unknown pair gives false.
    return m_secrets.remove(secretKey(service, account)) > 0;
}

} // namespace Platform
