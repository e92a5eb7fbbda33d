#include "Platform/KeychainCredentialStore.h"
#include "LogCapture.h"

#include "Platform/RunLoop.h"
#include "PrintTo.h"

#include <QCoreApplication>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// scripts/with-keyring runs the tests in a private D-Bus session with an unlocked keyring and
// sets this variable; outside it the store tests cannot reach a Secret Service.
bool underKeyringWrapper()
{
    return qEnvironmentVariable("FERN_TEST_KEYRING") == u"1"_s;
}

class KeychainCredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!underKeyringWrapper())
            GTEST_SKIP() << "needs the private keyring session of scripts/with-keyring";
    }

    // A service of its own per test, so parallel runs never meet.
    const QString m_service = u"FernHarbourTest-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(KeychainCredentialStoreTest, StoresReadsReplacesAndRemovesSecrets)
{
    Platform::KeychainCredentialStore store;
    Platform::LogCapture log;
    const QString account = u"Office@10.0.0.1"_s;
    EXPECT_FALSE(store.password(m_service, account).has_value());
    ASSERT_TRUE(store.setPassword(m_service, account, u"p\u00e4ss w\u00f6rd"_s));
    EXPECT_EQ(store.password(m_service, account), std::optional<QString>(u"p\u00e4ss w\u00f6rd"_s));
    ASSERT_TRUE(store.setPassword(m_service, account, u"second"_s));
    EXPECT_EQ(store.password(m_service, account), std::optional<QString>(u"second"_s));
    EXPECT_FALSE(store.password(m_service, u"Other@10.0.0.1"_s).has_value());
    EXPECT_TRUE(store.removePassword(m_service, account));
    EXPECT_FALSE(store.password(m_service, account).has_value());
    EXPECT_TRUE(store.removePassword(m_service, account)) << "removing what is gone is no failure";
    EXPECT_FALSE(store.isUsingMemoryFallback());
    EXPECT_TRUE(store.keepsSecretsAcrossRuns());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

// A second store object (another run of the application) finds what the first one stored.
TEST_F(KeychainCredentialStoreTest, SecretsOutliveTheStoreObject)
{
    {
        Platform::KeychainCredentialStore first;
        ASSERT_TRUE(first.setPassword(m_service, u"a@b"_s, u"kept"_s));
    }
    Platform::KeychainCredentialStore second;
    EXPECT_EQ(second.password(m_service, u"a@b"_s), std::optional<QString>(u"kept"_s));
    second.removePassword(m_service, u"a@b"_s);
}

TEST_F(KeychainCredentialStoreTest, WaitingForTheStoreIsAModalSession)
{
    Platform::KeychainCredentialStore store;
    bool ranDuringWait = false;
    Platform::RunLoop::performAfterDelay([&] { ranDuringWait = true; }, 0);
    ASSERT_TRUE(store.setPassword(m_service, u"m@n"_s, u"x"_s));
    EXPECT_FALSE(ranDuringWait) << "a delayed perform ran while the store was awaited";
    store.removePassword(m_service, u"m@n"_s);
    // The held perform runs once the loop turns again; nothing of this test is left for the next.
    for (int i = 0; i < 5 && !ranDuringWait; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(ranDuringWait);
}

// Ends a process started for one test, which reports nothing itself: each failed expectation
// goes to standard error, where the starting process shows it; status 0 when all held.
[[noreturn]] void exitWithTheResults()
{
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result->GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                     part.message());
    }
    std::fflush(stderr);
    std::_Exit(result->Failed() ? 1 : 0);
}

// Without any reachable store, secrets stay in memory for the run, and one line says so.
[[noreturn]] void useTheStoreWithoutABus()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/fernharbour-bus");
    Platform::KeychainCredentialStore::s_jobTimeoutMs = 3000;
    {
        Platform::LogCapture log;
        Platform::KeychainCredentialStore store;
        EXPECT_TRUE(store.setPassword(u"FernHarbourTest"_s, u"x@y"_s, u"in-memory"_s));
        EXPECT_TRUE(store.isUsingMemoryFallback());
        EXPECT_FALSE(store.keepsSecretsAcrossRuns()) << "what it accepts now ends with the run";
        EXPECT_EQ(store.password(u"FernHarbourTest"_s, u"x@y"_s), std::optional<QString>(u"in-memory"_s));
        EXPECT_TRUE(store.removePassword(u"FernHarbourTest"_s, u"x@y"_s));
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_FALSE(log.lines().join(u'\n').contains(u"in-memory"_s)) << "the secret itself is never logged";
    }
    exitWithTheResults();
}

// The bus address counts only before the process first reaches the bus, so the store is tried in
// a process started afresh for this test (its expectations print there).
TEST(KeychainCredentialStoreFallbackTest, UnreachableStoreKeepsSecretsInMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(useTheStoreWithoutABus(), ::testing::ExitedWithCode(0), "");
}

} // namespace
