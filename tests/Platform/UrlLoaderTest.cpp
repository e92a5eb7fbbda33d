#include "Platform/UrlLoader.h"
#include "Platform/RunLoop.h"
#include "Platform/SystemProxySettings.h"
#include "PrintServerSim.h"
#include "PrintTo.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::SystemProxySettings;
using Platform::UrlLoader;

namespace {

class UrlLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString(); }
    UrlLoader::Request request(const QByteArray& body = "<a/>") const
    {
        UrlLoader::Request r;
        r.url = QUrl(u"http://"_s + m_sim.host() + u':' + QString::number(m_sim.soapPort()));
        r.headers = {{"Content-Type", "text/xml"}, {"X-Order", "1"}};
        r.body = body;
        return r;
    }

    PrintServerSim m_sim;
};

TEST_F(UrlLoaderTest, PostsTheBodyWithItsHeadersAndKeepsTheStatusApartFromFailures)
{
    m_sim.setScenario(u"status"_s, u"500"_s);
    const UrlLoader::Response response = UrlLoader::post(request("<hello/>"));
    EXPECT_FALSE(response.failed()) << response.errorText.toStdString();
    EXPECT_EQ(response.httpStatus, 500);
    EXPECT_TRUE(response.body.contains("Fault"));
    const QByteArray raw = m_sim.soapRequest(1);
    EXPECT_TRUE(raw.startsWith("POST / HTTP/1.1\r\n")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("\r\nContent-Type: text/xml\r\n"));
    EXPECT_TRUE(raw.contains("\r\nX-Order: 1\r\n"));
    EXPECT_TRUE(raw.endsWith("\r\n\r\n<hello/>"));
}

// The web-service side refuses a misspelt switch as the CGI side does.
TEST_F(UrlLoaderTest, TheSimulatorRefusesAScenarioKeyItDoesNotKnow)
{
    m_sim.setScenario(u"soap-replly"_s, u"close"_s);
    const UrlLoader::Response response = UrlLoader::post(request());
    EXPECT_FALSE(response.failed()) << response.errorText.toStdString();
    EXPECT_EQ(response.httpStatus, 500);
    EXPECT_EQ(response.body, "unknown scenario key \"soap-replly\"\n");
}

TEST_F(UrlLoaderTest, FailuresCarryTheirKind)
{
    struct Case {
        const char* name;
        QString reply;
        int delayMs;
        UrlLoader::Limits limits;
        UrlLoader::Failure failure;
    };
    const Case cases[] = {
        {"closed without reply", u"close"_s, 0, {}, UrlLoader::Failure::Connection},
        {"idle past the limit", u"normal"_s, 2'000, {200, 120'000, 1 << 20}, UrlLoader::Failure::TimedOut},
        {"slow past the total limit", u"normal"_s, 2'000, {30'000, 300, 1 << 20}, UrlLoader::Failure::TimedOut},
        {"over the size cap", u"normal"_s, 0, {30'000, 120'000, 16}, UrlLoader::Failure::TooLarge},
    };
    for (const Case& c : cases) {
        m_sim.setScenario(u"soap-reply"_s, c.reply);
        m_sim.setScenario(u"delay-ms"_s, QString::number(c.delayMs));
        UrlLoader::Request r = request();
        r.limits = c.limits;
        const UrlLoader::Response response = UrlLoader::post(r);
        EXPECT_EQ(response.failure, c.failure) << c.name;
        EXPECT_TRUE(response.body.isEmpty()) << c.name;
    }
    UrlLoader::Request refused = request();
    refused.url.setPort(1);
    EXPECT_EQ(UrlLoader::post(refused).failure, UrlLoader::Failure::Connection);
    EXPECT_EQ(UrlLoader::post(UrlLoader::Request{}).failure, UrlLoader::Failure::InvalidUrl);
}

TEST_F(UrlLoaderTest, AChallengeIsAnsweredUntilTheHandlerDeclines)
{
    m_sim.setScenario(u"soap-reply"_s, u"auth"_s);
    QList<int> failureCounts;
    const UrlLoader::Response response = UrlLoader::post(request(), [&](const UrlLoader::Challenge& challenge) {
        failureCounts.append(challenge.previousFailureCount);
        return challenge.previousFailureCount == 0 ? std::optional<UrlLoader::Credential>({u"u"_s, u"p"_s})
                                                   : std::nullopt;
    });
    EXPECT_EQ(response.failure, UrlLoader::Failure::Authentication);
    EXPECT_EQ(failureCounts, (QList<int>{0, 1}));
    ASSERT_EQ(m_sim.soapRequestCount(), 2);
    EXPECT_TRUE(m_sim.soapRequest(2).contains("\r\nAuthorization: Basic dTpw\r\n"));
    // Without a handler the challenge is the server's answer.
    EXPECT_EQ(UrlLoader::post(request()).failure, UrlLoader::Failure::Authentication);
}

// The network stack would not send an empty user name; the loader does.
TEST_F(UrlLoaderTest, TheEmptyCredentialIsSentAndItsReplyTaken)
{
    m_sim.setScenario(u"soap-reply"_s, u"auth-empty"_s);
    QList<QString> realms;
    const UrlLoader::Response response = UrlLoader::post(request(), [&](const UrlLoader::Challenge& challenge) {
        realms.append(challenge.realm);
        return std::optional<UrlLoader::Credential>(UrlLoader::Credential{});
    });
    EXPECT_FALSE(response.failed()) << response.errorText.toStdString();
    EXPECT_EQ(response.httpStatus, 200);
    EXPECT_TRUE(response.body.contains("Fault")) << "the body of the second reply, not the challenge's";
    EXPECT_FALSE(response.body.contains("authentication required"));
    EXPECT_EQ(realms, QList<QString>{u"print-server-sim"_s});
    ASSERT_EQ(m_sim.soapRequestCount(), 2);
    EXPECT_TRUE(m_sim.soapRequest(2).contains("\r\nAuthorization: Basic Og==\r\n"))
        << m_sim.soapRequest(2).toStdString();
    EXPECT_TRUE(m_sim.soapRequest(2).endsWith("\r\n\r\n<a/>")) << "the body is sent again";
}

TEST_F(UrlLoaderTest, RedirectsAreNotFollowed)
{
    m_sim.setScenario(u"status"_s, u"302"_s);
    const UrlLoader::Response response = UrlLoader::post(request());
    EXPECT_FALSE(response.failed());
    EXPECT_EQ(response.httpStatus, 302);
    EXPECT_EQ(m_sim.soapRequestCount(), 1);
}

// The system proxy is set explicitly and bypassed for excepted hosts as written.
TEST_F(UrlLoaderTest, UsesTheSystemProxyUnlessTheHostIsExcepted)
{
    PrintServerSim proxy;
    ASSERT_TRUE(proxy.start()) << proxy.errorString().toStdString();
    SystemProxySettings::setFake(SystemProxySettings{true, proxy.host(), proxy.soapPort(), {u"Printer.*"_s}});
    UrlLoader::Request viaProxy = request();
    viaProxy.url = QUrl(u"http://printer.invalid:8888"_s);
    viaProxy.hostAsTyped = u"other.invalid"_s;
    UrlLoader::post(viaProxy);
    ASSERT_EQ(proxy.soapRequestCount(), 1);
    EXPECT_TRUE(proxy.soapRequest(1).startsWith("POST http://printer.invalid:8888/ HTTP/1.1\r\n"));

    UrlLoader::Request excepted = request();
    excepted.hostAsTyped = u"PRINTER.local"_s;
    EXPECT_FALSE(UrlLoader::post(excepted).failed());
    EXPECT_EQ(m_sim.soapRequestCount(), 1);
    EXPECT_EQ(proxy.soapRequestCount(), 1);
}

// The wait serves the thread's timers inside a modal session, so delayed performs wait for it.
TEST_F(UrlLoaderTest, TheWaitIsAModalSession)
{
    m_sim.setScenario(u"delay-ms"_s, u"300"_s);
    bool sawSession = false;
    bool performRan = false;
    QTimer::singleShot(50, [&] { sawSession = Platform::Modal::isModalSessionActive(); });
    Platform::RunLoop::performAfterDelay([&] { performRan = true; }, 0.05);
    EXPECT_FALSE(UrlLoader::post(request()).failed());
    EXPECT_TRUE(sawSession);
    EXPECT_FALSE(performRan);
    QTRY_VERIFY_WITH_TIMEOUT(performRan, 5000);
}

} // namespace
