/*
 * Checks how a server address, given as a host name, an IPv4 address or an IPv6 literal with or
 * without a port, becomes an http URL, and which texts give none. httpUrl is tested with the
 * address's own port and with a port passed in, which takes precedence. parse and authorityHost
 * are also tested directly, for the form in which an IPv6 zone is kept and written out.
 */
#include "Platform/ServerUrl.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::ServerUrl;

namespace {

const QString kPath = u"/cgi-bin/x"_s;

TEST(ServerUrlTest, FormsUrlsFromEveryAddressForm)
{
    struct Case {
        QString address;
        QString url; // empty: no URL
    };
    // A zone such as %en0 comes out as %25en0, because a bare percent sign begins an escape in a
    // URL. Without brackets, a text with several colons has to be an IPv6 literal as a whole:
    // fe80::1 is one and gets brackets, while printer:80:90 is not and is refused.
    const Case cases[] = {
        {u"192.168.0.5"_s, u"http://192.168.0.5/cgi-bin/x"_s},
        {u"printer.local"_s, u"http://printer.local/cgi-bin/x"_s},
        {u"printer.local:8080"_s, u"http://printer.local:8080/cgi-bin/x"_s},
        {u"10.0.0.1:631"_s, u"http://10.0.0.1:631/cgi-bin/x"_s},
        {u"fe80::1"_s, u"http://[fe80::1]/cgi-bin/x"_s},
        {u"fe80::1%en0"_s, u"http://[fe80::1%25en0]/cgi-bin/x"_s},
        {u"[fe80::1]:8080"_s, u"http://[fe80::1]:8080/cgi-bin/x"_s},
        {u"[fe80::1%en0]:8080"_s, u"http://[fe80::1%25en0]:8080/cgi-bin/x"_s},
        {u"::1"_s, u"http://[::1]/cgi-bin/x"_s},
        // brackets without a port
        {u"[::1]"_s, u"http://[::1]/cgi-bin/x"_s},
        {u"[fe80::1]"_s, u"http://[fe80::1]/cgi-bin/x"_s},
        {u"[fe80::1%en0]"_s, u"http://[fe80::1%25en0]/cgi-bin/x"_s},
        {u"[::ffff:192.0.2.1]"_s, u"http://[::ffff:192.0.2.1]/cgi-bin/x"_s},
        // refused hosts
        {QString(), QString()},
        {u""_s, QString()},
        {u"printer/evil"_s, QString()},
        {u"printer?x"_s, QString()},
        {u"printer#x"_s, QString()},
        {u"user@printer"_s, QString()},
        {u"print er"_s, QString()},
        {u"printer\t"_s, QString()},
        // ports outside 1...65535, and texts that are neither a port nor an IPv6 literal
        {u"printer:0"_s, QString()},
        {u"printer:65536"_s, QString()},
        {u"printer:"_s, QString()},
        {u"printer:80:90"_s, QString()},
        {u"zz::1"_s, QString()},
        // brackets that do not hold exactly one IPv6 literal
        {u"[]"_s, QString()},
        {u"[printer]"_s, QString()},
        {u"[::1"_s, QString()},
        {u"::1]"_s, QString()},
        {u"[[::1]]"_s, QString()},
        {u"[::1]]"_s, QString()},
        {u"[::1]x"_s, QString()},
        {u"[::1]:"_s, QString()},
        {u"[::1]:0"_s, QString()},
        {u"[::1]:65536"_s, QString()},
        {u"[::1]:80:90"_s, QString()},
        {u"[::1]/x"_s, QString()},
        {u"x[::1]"_s, QString()},
        {u"[zz::1]"_s, QString()},
        {u"[fe80::1 %en0]"_s, QString()},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = ServerUrl::httpUrl(c.address, kPath);
        // A refused address is compared as an empty text, which equals a null QString too.
        EXPECT_EQ(url ? url->toString() : QString(), c.url) << c.address.toStdString();
    }
}

TEST(ServerUrlTest, GivenPortReplacesTheAddressPort)
{
    // Port 4000 gives way to 8888, and the empty path leaves nothing after the port.
    EXPECT_EQ(ServerUrl::httpUrl(u"127.0.0.9:4000"_s, 8888, QString())->toString(), u"http://127.0.0.9:8888"_s);
    EXPECT_EQ(ServerUrl::httpUrl(u"fe80::1%en0"_s, 8888, QString())->toString(), u"http://[fe80::1%25en0]:8888"_s);
    EXPECT_EQ(ServerUrl::httpUrl(u"[fe80::1%en0]"_s, 8888, QString()).value_or(QUrl()).toString(),
              u"http://[fe80::1%25en0]:8888"_s);
    EXPECT_EQ(ServerUrl::httpUrl(u"[::1]:631"_s, 8888, QString()).value_or(QUrl()).toString(), u"http://[::1]:8888"_s);
    // A port passed in must be valid as well: 0 gives no URL although the host is good.
    EXPECT_FALSE(ServerUrl::httpUrl(u"printer"_s, 0, QString()));
}

TEST(ServerUrlTest, ParseKeepsTheZoneInTheHost)
{
    const auto address = ServerUrl::parse(u"[fe80::1%en0]:8080"_s);
    ASSERT_TRUE(address);
    // The host is kept bare, without brackets and with a single percent sign. authorityHost adds
    // the brackets and the escape, so a zone escaped already here would be escaped twice.
    EXPECT_EQ(address->host, u"fe80::1%en0"_s);
    EXPECT_EQ(address->port, 8080);
    EXPECT_TRUE(address->isIPv6);
    EXPECT_EQ(ServerUrl::authorityHost(*address), u"[fe80::1%25en0]"_s);
}

} // namespace
