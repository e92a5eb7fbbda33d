#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {

// The system's HTTP proxy: whether it is on, its host and port, and the hosts that bypass it,
// written as the exceptions list of the system's network settings ("*.local", "192.168.*").
//
// On Linux the settings come from the environment: "http_proxy" ("http://host:port/", or
// "host:port"; port 80 when none is given; user information is dropped, since requests never
// authenticate to a proxy) and "no_proxy" (or "NO_PROXY"), a list separated by "," or white
// space whose entries map as ".x" -> "*.x", a bracketed IPv6 address -> the address; entries with
// a CIDR suffix or a port are dropped. "*" alone bypasses every host, so the proxy is off.
struct SystemProxySettings {
    bool enabled = false;
    QString host;
    int port = 0;
    QStringList exceptions;

    bool operator==(const SystemProxySettings&) const = default;

    // The settings in effect: the fake when a test installed one, otherwise the environment's.
    static SystemProxySettings current();
    static SystemProxySettings fromEnvironment(const QString& httpProxy, const QString& noProxy);

    // Installs settings that current() returns instead of the environment's (nullopt: the
    // environment again). For tests.
    static void setFake(const std::optional<SystemProxySettings>& fake);

private:
    static std::optional<QString> exceptionEntry(const QString& noProxyEntry);
};

} // namespace Platform
