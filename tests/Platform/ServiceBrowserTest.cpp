/*
 * Runs the system's service browser against a real daemon. SetUp installs callbacks that append to
 * the fixture's lists and starts a search for domains; the tests then call the browser and let
 * Qt's event loop run until a list fills or the time is up. They use the first domain found, so
 * SetUp skips them when there is none.
 */
#include "Platform/ServiceBrowser.h"

#include <QCoreApplication>
#include <QTest>
#include <dns_sd.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::ServiceBrowser;

namespace {

// The system's browser against the running service-discovery daemon; skipped when none answers.
class ServiceBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_browser = ServiceBrowser::createSystemBrowser();
        ServiceBrowser::Events events;
        events.foundDomain = [this](const QString& domain) { m_domains << domain; };
        events.foundService = [this](const ServiceBrowser::Service& service) { m_services.append(service); };
        events.resolved = [this](const ServiceBrowser::Service& service, const QString& host, int port) {
            m_resolved << service.name + u' ' + host + u' ' + QString::number(port);
        };
        events.didNotSearch = [this](const QString& error) { m_errors << error; };
        m_browser->setEvents(std::move(events));
        m_browser->searchForBrowsableDomains();
        // The link-local domain is always told; a daemon that does not answer refuses the search.
        const bool told = QTest::qWaitFor([this] { return !m_domains.isEmpty(); }, 3'000);
        // Leaves time for an error that comes after the first domain, so that the check below sees
        // it.
        QTest::qWait(100);
        if (!told || !m_errors.isEmpty())
            GTEST_SKIP() << "no service-discovery daemon answers: " << m_errors.join(u"; "_s).toStdString();
    }

    // Also runs after a skip, when nothing is registered. The browser goes first because its
    // callbacks write to the lists, which are declared after it and would be destroyed before it.
    void TearDown() override
    {
        m_browser.reset();
        if (m_registration)
            DNSServiceRefDeallocate(m_registration);
    }

    // Announces a web service of this process on the port; false when the daemon refuses it.
    bool announce(const QString& name, quint16 port)
    {
        // The call takes the port in network byte order. On a little-endian machine swapping the
        // two bytes gives that: 8123 is 0x1FBB and becomes 0xBB1F.
        const quint16 networkPort = quint16((port >> 8) | (port << 8));
        return DNSServiceRegister(&m_registration, 0, 0, name.toUtf8().constData(), "_http._tcp", nullptr, nullptr,
                                  networkPort, 0, nullptr, nullptr, nullptr) == kDNSServiceErr_NoError;
    }

    std::unique_ptr<ServiceBrowser> m_browser;
    DNSServiceRef m_registration = nullptr;
    QStringList m_domains;
    QList<ServiceBrowser::Service> m_services;
    QStringList m_resolved;
    QStringList m_errors;
};

TEST_F(ServiceBrowserTest, AnAnnouncedServiceIsFoundAndResolvedToItsPort)
{
    // The process ID keeps this name apart from those that other runs announce.
    const QString name = u"FernHarbour test "_s + QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(announce(name, 8123));
    m_browser->searchForServices(u"_http._tcp."_s, m_domains.first());
    const auto found = [&] {
        for (const ServiceBrowser::Service& service : m_services) {
            if (service.name == name)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(found, 10'000)) << m_errors.join(u"; "_s).toStdString();
    m_browser->resolve({name, u"_http._tcp."_s, m_domains.first()}, 5'000);
    // Waits a second longer than the limit given to resolve().
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_resolved.isEmpty(); }, 6'000));
    EXPECT_TRUE(m_resolved.first().startsWith(name + u' ')) << m_resolved.first().toStdString();
    // The host in the middle depends on the machine, so the test checks the two ends. The space
    // keeps a port such as 18123 from matching.
    EXPECT_TRUE(m_resolved.first().endsWith(u" 8123"_s)) << m_resolved.first().toStdString();
}

TEST_F(ServiceBrowserTest, AServiceThatNeverResolvesIsGivenUpQuietly)
{
    m_browser->resolve({u"No such service"_s, u"_http._tcp."_s, m_domains.first()}, 200);
    // Twice the limit given above, so the attempt is over when the lists are checked.
    QTest::qWait(400);
    EXPECT_TRUE(m_resolved.isEmpty());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u"; "_s).toStdString();
}

} // namespace
