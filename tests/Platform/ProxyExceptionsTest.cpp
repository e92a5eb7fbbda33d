/*
 * Runs ProxyExceptions::matches over a table of single-entry lists, then over an empty list, which
 * matches no host.
 */
#include "Platform/ProxyExceptions.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::ProxyExceptions;

TEST(ProxyExceptionsTest, MatchesTheHostAsWrittenWithoutRegardToCase)
{
    struct Case {
        QString entry;
        QString host;
        bool matches;
    };
    const Case cases[] = {
        {u"192.168.*"_s, u"192.168.0.5"_s, true}, {u"*.local"_s, u"printer.local"_s, true},
        {u"localhost"_s, u"localhost"_s, false},  {u"10.0"_s, u"10.0.0.1"_s, true},
        {u"127.1"_s, u"127.1"_s, true},           {u"127.0.0.*"_s, u"127.1"_s, false},
        {u"*.LOCAL"_s, u"Printer.Local"_s, true}, {u"fe80::1"_s, u"FE80::1%en0"_s, true},
        {u"fe80::2"_s, u"fe80::1"_s, false},      {u"a.b.c.d.*"_s, u"a.b.c.d.e"_s, true},
        {u"a.b.c.d.e"_s, u"a.b.c.d.e"_s, false}, // a piece past the fourth label matches only as "*"
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProxyExceptions::matches({c.entry}, c.host), c.matches)
            << c.entry.toStdString() << " / " << c.host.toStdString();
    EXPECT_FALSE(ProxyExceptions::matches({}, u"printer.local"_s));
}
