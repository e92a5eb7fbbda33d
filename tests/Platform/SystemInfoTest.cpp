#include "Platform/SystemInfo.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

class SystemInfoTest : public ::testing::Test {};

TEST_F(SystemInfoTest, ClientVersionTextTakesThreeNumbersOfTheRelease)
{
    struct Case {
        QString release;
        QString expected;
    };
    const Case cases[] = {
        {u"6.1.0-18-amd64"_s, u"6.1.0"_s},
        {u"6.1"_s, u"6.1.0"_s},
        {u"6"_s, u"6.0.0"_s},
        {u"5.15.90.1-microsoft-standard-WSL2"_s, u"5.15.90"_s},
        {u"6.8.0-rc3"_s, u"6.8.0"_s},
        {u"6.1-rc2"_s, u"6.1.0"_s},
        {u"6.1."_s, u"6.1.0"_s},
        {u"10.12.345"_s, u"10.12.345"_s},
        {QString(), u"0.0.0"_s},
        {u"custom"_s, u"0.0.0"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::clientVersionTextFromRelease(c.release), c.expected) << c.release.toStdString();
}

TEST_F(SystemInfoTest, LinuxValuesByDefault)
{
    const SystemInfo& info = SystemInfo::shared();
    EXPECT_EQ(info.systemVersion(), 0x10F0);
    EXPECT_EQ(info.appKitVersion(), 2022.0);
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(info.clientVersionText(), SystemInfo::clientVersionTextFromRelease(QString::fromLocal8Bit(name.release)));
    EXPECT_FALSE(info.loginName().isEmpty());
    EXPECT_FALSE(info.uiLanguage().isEmpty());
}

TEST_F(SystemInfoTest, EncodingFollowsTheUiLanguage)
{
    struct Case {
        QString language;
        StringEncoding expected;
    };
    const Case cases[] = {
        {u"ja"_s, StringEncoding::ShiftJIS},           {u"ja-JP"_s, StringEncoding::ShiftJIS},
        {u"zh-Hans"_s, StringEncoding::GB_18030_2000}, {u"zh-Hans-CN"_s, StringEncoding::GB_18030_2000},
        {u"zh-CN"_s, StringEncoding::GB_18030_2000},   {u"zh_CN"_s, StringEncoding::GB_18030_2000},
        {u"zh"_s, StringEncoding::GB_18030_2000},      {u"zh-Hant"_s, StringEncoding::MacRoman},
        {u"zh-TW"_s, StringEncoding::MacRoman},        {u"jam"_s, StringEncoding::MacRoman},
        {u"en-US"_s, StringEncoding::MacRoman},        {u"de"_s, StringEncoding::MacRoman},
    };
    SystemInfo& info = SystemInfo::shared();
    for (const Case& c : cases) {
        info.setUiLanguage(c.language);
        EXPECT_EQ(info.defaultCStringEncoding(), c.expected) << c.language.toStdString();
        EXPECT_EQ(info.applicationTextEncoding(), c.expected) << c.language.toStdString();
    }
}

TEST_F(SystemInfoTest, SetValuesHoldUntilReset)
{
    SystemInfo& info = SystemInfo::shared();
    const QString systemLogin = info.loginName();
    info.setSystemVersion(0x1060);
    info.setAppKitVersion(949.0);
    info.setClientVersionText(u"10.6.8"_s);
    info.setLoginName(u"tester"_s);
    info.setUiLanguage(u"ja"_s);
    EXPECT_EQ(info.systemVersion(), 0x1060);
    EXPECT_EQ(info.appKitVersion(), 949.0);
    EXPECT_EQ(info.clientVersionText(), u"10.6.8"_s);
    EXPECT_EQ(info.loginName(), u"tester"_s);
    EXPECT_EQ(info.uiLanguage(), u"ja"_s);

    info.reset();
    EXPECT_EQ(info.systemVersion(), 0x10F0);
    EXPECT_EQ(info.appKitVersion(), 2022.0);
    EXPECT_EQ(info.loginName(), systemLogin);
}

} // namespace
