#include "Platform/SystemProxySettings.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::SystemProxySettings;

namespace {

TEST(SystemProxySettingsTest, ReadsTheProxyFromHttpProxy)
{
    struct Case {
        QString httpProxy;
        bool enabled;
        QString host;
        int port;
    };
    const Case cases[] = {
        {u"http://proxy.example:3128/"_s, true, u"proxy.example"_s, 3128},
        {u"proxy.example:8080"_s, true, u"proxy.example"_s, 8080},
        {u"http://proxy.example"_s, true, u"proxy.example"_s, 80},
        {u"http://user:secret@proxy.example:3128"_s, true, u"proxy.example"_s, 3128},
        {u"http://[::1]:3128"_s, true, u"::1"_s, 3128},
        {u""_s, false, QString(), 0},
        {u"socks5://proxy.example:1080"_s, false, QString(), 0},
        {u"http://"_s, false, QString(), 0},
    };
    for (const Case& c : cases) {
        const SystemProxySettings s = SystemProxySettings::fromEnvironment(c.httpProxy, QString());
        EXPECT_EQ(s.enabled, c.enabled) << c.httpProxy.toStdString();
        if (c.enabled) {
            EXPECT_EQ(s.host, c.host) << c.httpProxy.toStdString();
            EXPECT_EQ(s.port, c.port) << c.httpProxy.toStdString();
        }
    }
}

TEST(SystemProxySettingsTest, MapsNoProxyToTheExceptionsList)
{
    struct Case {
        QString noProxy;
        QStringList exceptions;
    };
    const Case cases[] = {
        {u".local"_s, {u"*.local"_s}},
        {u"printer.local, 192.168.*"_s, {u"printer.local"_s, u"192.168.*"_s}},
        {u"10.0.0.0/8,.corp,localhost"_s, {u"*.corp"_s, u"localhost"_s}},
        {u"printer:8080 [fe80::1]:631 ::1"_s, {u"::1"_s}},
        {u"[fe80::1]"_s, {u"fe80::1"_s}},
        {u",,"_s, {}},
    };
    for (const Case& c : cases) {
        const SystemProxySettings s = SystemProxySettings::fromEnvironment(u"proxy:3128"_s, c.noProxy);
        EXPECT_TRUE(s.enabled) << c.noProxy.toStdString();
        EXPECT_EQ(s.exceptions, c.exceptions) << c.noProxy.toStdString();
    }
}

TEST(SystemProxySettingsTest, StarBypassesEveryHost)
{
    EXPECT_FALSE(SystemProxySettings::fromEnvironment(u"proxy:3128"_s, u".local,*"_s).enabled);
}

TEST(SystemProxySettingsTest, CurrentPrefersTheFakeThenTheEnvironment)
{
    qputenv("http_proxy", "http://envproxy:3128");
    qputenv("no_proxy", ".lan");
    const SystemProxySettings fake{true, u"fake"_s, 1, {u"a.*"_s}};
    SystemProxySettings::setFake(fake);
    EXPECT_EQ(SystemProxySettings::current(), fake);
    SystemProxySettings::setFake(std::nullopt);
    const SystemProxySettings fromEnv = SystemProxySettings::current();
    qunsetenv("http_proxy");
    qunsetenv("no_proxy");
    EXPECT_EQ(fromEnv, (SystemProxySettings{true, u"envproxy"_s, 3128, {u"*.lan"_s}}));
    EXPECT_FALSE(SystemProxySettings::current().enabled);
}

} // namespace
