#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace Platform {

// The secure credential store: secrets by service and account.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // nullopt when there is no secret for the account (or the store cannot be read).
    virtual std::optional<QString> password(const QString& service, const QString& account) = 0;
    virtual bool setPassword(const QString& service, const QString& account, const QString& password) = 0;
    virtual bool removePassword(const QString& service, const QString& account) = 0;
    // True when what the store accepts outlives the process; false while secrets live in memory.
    virtual bool keepsSecretsAcrossRuns() const = 0;

    // The store the system uses; an in-memory store until one is installed.
    static CredentialStore& shared();
    // Installs a store (nullptr: a fresh in-memory store).
    static void setShared(std::unique_ptr<CredentialStore> store);
};

} // namespace Platform
