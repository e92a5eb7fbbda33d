/*
 * Declares a credential store backed by a mutex-guarded hash, so what it holds ends with the
 * object.
 */
#pragma once

#include "Platform/CredentialStore.h"

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace Platform {

// Secrets kept in memory for the life of the process.
class MemoryCredentialStore : public CredentialStore {
public:
    std::optional<QString> password(const QString& service, const QString& account) override;
    bool setPassword(const QString& service, const QString& account, const QString& password) override;
    bool removePassword(const QString& service, const QString& account) override;
    bool keepsSecretsAcrossRuns() const override { return false; }

private:
    std::mutex m_mutex;
    // Guarded by m_mutex; a pair of service and account holds one secret, and setting it again
    // replaces it.
    QHash<QString, QString> m_secrets;
};

} // namespace Platform
