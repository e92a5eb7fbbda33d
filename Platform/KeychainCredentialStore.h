#pragma once

#include "Platform/CredentialStore.h"
#include "Platform/MemoryCredentialStore.h"

#include <QString>
#include <optional>

namespace Platform {

// The system's secure store (the Secret Service on Linux) through QtKeychain. Each call waits for
// its job inside a modal session, with a time limit. When the store cannot be reached, secrets are
// kept in memory for the rest of the run (one log line says so); they never go to a file.
class KeychainCredentialStore : public CredentialStore {
public:
    // Upper limit of one wait for the store, in milliseconds (tests shorten it).
    static constexpr int kDefaultJobTimeoutMs = 10000;
    static inline int s_jobTimeoutMs = kDefaultJobTimeoutMs;

    std::optional<QString> password(const QString& service, const QString& account) override;
    bool setPassword(const QString& service, const QString& account, const QString& password) override;
    bool removePassword(const QString& service, const QString& account) override;
    bool keepsSecretsAcrossRuns() const override { return !isUsingMemoryFallback(); }

    // True once the store was found unreachable and secrets live in memory.
    bool isUsingMemoryFallback() const { return m_fallback != nullptr; }

    // Makes this store the shared one; the applications call it once at start.
    static void installAsShared();

private:
    void _fallBackToMemory(const QString& reason);

    std::unique_ptr<MemoryCredentialStore> m_fallback;
};

} // namespace Platform
