/*
 * Turns the proxy environment variables into settings, unless a fake is installed. current() looks
 * for the fake first and otherwise passes the variables' trimmed text to fromEnvironment(), which
 * rejects an unusable proxy and then maps the bypass list one entry at a time. Without a fake, the
 * environment is read anew on each call.
 */
#include "Platform/SystemProxySettings.h"

#include <QRegularExpression>
#include <QUrl>

#include <mutex>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

constexpr int kDefaultHttpPort = 80;

std::mutex& fakeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<SystemProxySettings>& fakeSettings()
{
    static std::optional<SystemProxySettings> fake;
    return fake;
}

QString environment(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name)).trimmed();
}

} // namespace

SystemProxySettings SystemProxySettings::current()
{
    {
        // The copy is made under the lock, as setFake() may replace the value from another thread.
        const std::lock_guard lock(fakeMutex());
        if (fakeSettings())
            return *fakeSettings();
    }
    QString noProxy = environment("no_proxy");
    if (noProxy.isEmpty())
        noProxy = environment("NO_PROXY");
    return fromEnvironment(environment("http_proxy"), noProxy);
}

void SystemProxySettings::setFake(const std::optional<SystemProxySettings>& fake)
{
    const std::lock_guard lock(fakeMutex());
    fakeSettings() = fake;
}

std::optional<QString> SystemProxySettings::exceptionEntry(const QString& noProxyEntry)
{
    // A port is "name:digits" or "[v6]:digits"; a bare IPv6 address has several ":".
    static const QRegularExpression withPort(u"^(\\[[^\\]]*\\]|[^:]*):[0-9]+$"_s);
    if (noProxyEntry.isEmpty() || noProxyEntry.contains(u'/') || withPort.match(noProxyEntry).hasMatch())
        return std::nullopt;
    if (noProxyEntry.startsWith(u'[') && noProxyEntry.endsWith(u']'))
        return noProxyEntry.mid(1, noProxyEntry.size() - 2);
    if (noProxyEntry.startsWith(u'.'))
        return u'*' + noProxyEntry;
    return noProxyEntry;
}

SystemProxySettings SystemProxySettings::fromEnvironment(const QString& httpProxy, const QString& noProxy)
{
    SystemProxySettings settings;
    if (httpProxy.isEmpty())
        return settings;
    // Without this, "proxy:3128" would be parsed as a URL whose scheme is "proxy".
    const QString withScheme = httpProxy.contains(u"://"_s) ? httpProxy : u"http://"_s + httpProxy;
    const QUrl url(withScheme, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"http"_s || url.host().isEmpty())
        return settings;
    settings.host = url.host();
    settings.port = url.port(kDefaultHttpPort);

    static const QRegularExpression separators(u"[,\\s]+"_s);
    for (const QString& entry : noProxy.split(separators, Qt::SkipEmptyParts)) {
        // Host and port are already filled in here, so only enabled tells that the proxy is off.
        if (entry == u"*"_s)
            return settings; // every host bypasses the proxy: it stays off
        if (const auto mapped = exceptionEntry(entry))
            settings.exceptions.append(*mapped);
    }
    settings.enabled = true;
    return settings;
}

} // namespace Platform
