#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Checks a user's login password with the system's identity services (PAM, service
// "fernharbour"; without a service file of that name PAM applies its "other" stack). The
// password is never logged, and the copies handed to PAM are overwritten once it has them.
class IdentityVerifier {
public:
    static constexpr const char* kService = "fernharbour";

    // True when the password is the user's; an unknown user, an empty password or a refusal by
    // any module gives false.
    static bool verify(const QString& userName, const QByteArray& password);
    // Overwrites the password's bytes and empties it.
    static void forget(QByteArray& password);
};

} // namespace Platform
