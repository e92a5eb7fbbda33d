#pragma once

#include "Platform/ServiceBrowser.h"

#include <QStringList>
#include <memory>

// A service browser that records what it is asked; the test plays the network's answers through
// its events.
class FakeServiceBrowser : public Platform::ServiceBrowser {
public:
    void searchForBrowsableDomains() override { calls << QStringLiteral("domains"); }
    void searchForServices(const QString& type, const QString& domain) override
    {
        calls << QStringLiteral("services %1 in %2").arg(type, domain);
    }
    void resolve(const Service& service, int timeoutMs) override
    {
        calls << QStringLiteral("resolve %1 within %2").arg(service.name).arg(timeoutMs);
    }

    QStringList calls;
};

// The fake browsers a test made, the last one at hand.
class FakeServiceBrowsers {
public:
    int made() const { return m_made; }
    FakeServiceBrowser* last() const { return m_last; }

private:
    friend void installFakeServiceBrowsers(FakeServiceBrowsers& browsers);
    int m_made = 0;
    FakeServiceBrowser* m_last = nullptr;
};

// From now until the shared instances are dropped, every browser is a fake noted in the record.
inline void installFakeServiceBrowsers(FakeServiceBrowsers& browsers)
{
    Platform::ServiceBrowser::setFactory([&browsers] {
        auto browser = std::make_unique<FakeServiceBrowser>();
        browsers.m_last = browser.get();
        ++browsers.m_made;
        return browser;
    });
}
