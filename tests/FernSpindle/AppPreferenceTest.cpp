// The launcher's preferences: its "miscellaneous" entry by version, and destination lists that
// keep clear of the credential store, where the printing application's copies keep passwords.
#include "Common/AppPreference.h"

#include "Common/PreferenceKeys.h"
#include "LogCapture.h"
#include "Platform/Bundle.h"
#include "Platform/KeychainCredentialStore.h"
#include "Platform/MemoryCredentialStore.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "PrintTo.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// Runs the launcher's preferences against application bundles written to a temporary directory,
// and watches what they do to the credential store. Each test goes through useBundle before it
// touches preferences, because that call decides which application is running and resets the
// standard defaults. A second call within a test switches applications, which is how one
// application's passwords are checked after another's saves. The counting store covers the
// stricter rule that reading and saving lists makes no credential call at all.
AppPreference& prefs()
{
    return AppPreference::sharedInstance();
}

// A store that counts every call it answers.
class CountingCredentialStore : public Platform::CredentialStore {
public:
    explicit CountingCredentialStore(int& calls) : m_calls(calls) {}
    std::optional<QString> password(const QString& service, const QString& account) override
    {
        // Counted before the memory store answers, so a lookup that finds nothing counts too.
        ++m_calls;
        return m_store.password(service, account);
    }
    bool setPassword(const QString& service, const QString& account, const QString& password) override
    {
        ++m_calls;
        return m_store.setPassword(service, account, password);
    }
    bool removePassword(const QString& service, const QString& account) override
    {
        ++m_calls;
        return m_store.removePassword(service, account);
    }
    // Answers true although the passwords are only held in memory, so code that asks is told it
    // has a lasting store.
    bool keepsSecretsAcrossRuns() const override { return true; }

private:
    int& m_calls;
    Platform::MemoryCredentialStore m_store;
};

// Wraps each string as a plist value, in order; an empty list gives an empty array.
PlistValue strings(const QStringList& list)
{
    PlistArray array;
    for (const QString& s : list)
        array.push_back(s);
    return array;
}

class LauncherPreferenceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A bundle of the name, identifier and version (none when null) with the given resource.
    void useBundle(const QString& name, const QString& identifier, const QString& version,
                   const std::optional<PlistDict>& miscellaneous = std::nullopt)
    {
        // The counter gives every bundle a path of its own, FernHarbour1.app and then
        // FernHarbour2.app, so a later bundle never picks up a plist written for an earlier one.
        const QString bundle = m_dir.filePath(u"%1%2.app"_s.arg(name).arg(++m_bundles));
        ASSERT_TRUE(QDir().mkpath(bundle + u"/Contents/Resources"_s));
        PlistDict info{{u"CFBundleName"_s, name}, {u"CFBundleIdentifier"_s, identifier}};
        // Tests for null, not for empty: a null version leaves the key out of Info.plist, while an
        // empty one would still be written.
        if (!version.isNull())
            info.insert(u"CFBundleShortVersionString"_s, version);
        ASSERT_TRUE(Platform::PropertyList::writeFile(bundle + u"/Contents/Info.plist"_s, info));
        if (miscellaneous) {
            ASSERT_TRUE(Platform::PropertyList::writeFile(bundle + u"/Contents/Resources/miscellaneous.plist"_s,
                                                          *miscellaneous));
        }
        Platform::Bundle::setMainBundlePath(bundle);
        // Comes after the new path is set, so that the defaults opened from here on belong to the
        // new bundle.
        Platform::UserDefaults::resetStandardUserDefaults();
    }
    void useLauncher() { useBundle(u"FernHarbour"_s, u"org.fernharbour.launcher-test"_s, u"1.0"_s); }

    static DestinationInfo destination(const QString& name, const QString& zone, const QString& password)
    {
        DestinationInfo info;
        info.setNbpType(u"http"_s);
        info.setNbpZone(zone);
        info.setNbpObject(u"PrinterA"_s);
        info.setNbpProduct(u"00001"_s);
        info.setHttpDestinationName(name);
        info.setPassword(password);
        return info;
    }

    QTemporaryDir m_dir;
    int m_bundles = 0;
};

} // namespace

TEST_F(LauncherPreferenceTest, TheOwnEntryIsReplacedByItsVersionsDictionaryAndANamedOneIsNot)
{
    // Each level lists different types, so the result shows which dictionary was read: 00009 is
    // the launcher's plain entry, 00001 and 00002 its 1.0 dictionary, 00003 the plain entry of
    // Other and 00004 the 1.0 dictionary of Other.
    const PlistDict miscellaneous{
        {u"FernHarbour"_s,
         PlistDict{{u"supportedIotTypes"_s, strings({u"00009"_s})},
                   {u"1.0"_s, PlistDict{{u"supportedIotTypes"_s, strings({u"00001"_s, u"00002"_s})}}}}},
        {u"Other"_s, PlistDict{{u"supportedIotTypes"_s, strings({u"00003"_s})},
                               {u"1.0"_s, PlistDict{{u"supportedIotTypes"_s, strings({u"00004"_s})}}}}},
    };
    // A null appName asks for the running bundle's own entry. With version 2.0 there is no
    // dictionary to replace it, so the plain entry with 00009 is used. Other is asked for by name
    // and gives 00003, even though it has a dictionary for the running version 1.0.
    struct Case {
        const char* name;
        QString bundleName, version, appName;
        QStringList types;
        bool logged;
    } const cases[] = {
        {"VersionHit", u"FernHarbour"_s, u"1.0"_s, QString(), {u"00001"_s, u"00002"_s}, false},
        {"VersionMiss", u"FernHarbour"_s, u"2.0"_s, QString(), {u"00009"_s}, false},
        {"NoVersion", u"FernHarbour"_s, QString(), QString(), {u"00009"_s}, false},
        {"NamedEntryAsItStands", u"FernHarbour"_s, u"1.0"_s, u"Other"_s, {u"00003"_s}, false},
        {"NoEntry", u"Nameless"_s, u"1.0"_s, QString(), {}, true},
        {"NoNamedEntry", u"FernHarbour"_s, u"1.0"_s, u"Missing"_s, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useBundle(c.bundleName, u"org.fernharbour.launcher-test"_s, c.version, miscellaneous);
        // Starts after the bundle is in place, so only messages of the lookup are captured.
        const Platform::LogCapture log;
        EXPECT_EQ(prefs().supportedIotTypesWithAppName(c.appName), c.types);
        EXPECT_EQ(log.contains(u"## fail to retrieve infomations dictionary"_s), c.logged);
        // The failure message starts with two hash signs, so this holds for the rows that log it
        // as well.
        EXPECT_FALSE(log.contains(u"#####"_s));
    }
}

TEST_F(LauncherPreferenceTest, ListsAreReadAndSavedWithoutTheCredentialStoreAndWithoutAPassword)
{
    useLauncher();
    int calls = 0;
    // Installed before the first save, so that all list calls below are counted.
    Platform::CredentialStore::setShared(std::make_unique<CountingCredentialStore>(calls));
    const QString key = PreferenceKeys::kDestinationsHttp + u"00001"_s;
    prefs().saveDestinationInfoList({destination(u"Office"_s, u"10.0.0.1"_s, u"stray"_s)}, key);
    // Looks at the raw stored value, since a list read through the preferences could hide a
    // password that was saved.
    const PlistValue stored = Platform::UserDefaults::standardUserDefaults().objectForKey(key);
    ASSERT_EQ(stored.toArray().size(), 1u);
    EXPECT_FALSE(stored.toArray().front().toDict().contains(u"password"_s));
    EXPECT_EQ(stored.toArray().front().toDict().value(u"nbpProduct"_s).toString(), u"00001"_s);

    const auto list = prefs().destinationInfoListForKey(key);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->first().httpDestinationName(), u"Office"_s);
    // A null QString equals an empty one, so this says that no password comes back, not which of
    // the two forms it has.
    EXPECT_EQ(list->first().password(), u""_s);
    // Dropping the last destination is a further chance to reach for credentials, so it happens
    // before the count is checked.
    prefs().saveDestinationInfoList({}, key);
    // A product whose list was never saved gives no list at all, not an empty one.
    EXPECT_FALSE(prefs().destinationInfoListForKey(u"destinations_http00002"_s));
    EXPECT_EQ(calls, 0);
}

// Against the real store when the private keyring of scripts/with-keyring runs, else in memory.
TEST_F(LauncherPreferenceTest, APrintingApplicationCopysPasswordSurvivesLauncherSaves)
{
    const bool realStore = qEnvironmentVariable("FERN_TEST_KEYRING") == u"1"_s;
    if (realStore)
        Platform::KeychainCredentialStore::installAsShared();
    // Taken after the choice above, so it refers to the store in use, and kept while the running
    // application changes.
    Platform::CredentialStore& store = Platform::CredentialStore::shared();
    // Names of their own per run, so repeated and parallel runs never meet in a shared keyring.
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString name = u"Office-"_s + run;
    const QString zone = u"10.0.0.1"_s;
    const QString key = PreferenceKeys::kDestinationsHttp + u"00001"_s;
    const QString secret = u"pw-"_s + run;

    // The printing application's copy keeps its secret under its own account and, from older
    // data, under the account every copy shared.
    useBundle(u"Sample"_s, u"org.fernharbour.sample-test"_s, u"1.0"_s);
    // Has to be computed while the sample application's bundle is the main one. The launcher's
    // account below comes from the same name, zone and key and is still expected to be empty, so
    // the account depends on the running application too.
    const QString copyAccount = AppPreference::credentialAccount(destination(name, zone, {}), key);
    const QString sharedAccount = name + u'@' + zone;
    ASSERT_TRUE(store.setPassword(PreferenceKeys::kCredentialService, copyAccount, secret));
    ASSERT_TRUE(store.setPassword(PreferenceKeys::kCredentialService, sharedAccount, secret));

    useLauncher();
    // The first of three saves that could each disturb the store: with a password, with a null
    // one, and with the destination gone from the list.
    prefs().saveDestinationInfoList({destination(name, zone, u"launcher"_s)}, key);
    EXPECT_EQ(prefs().destinationInfoListForKey(key)->first().password(), u""_s);
    prefs().saveDestinationInfoList({destination(name, zone, QString())}, key);
    prefs().saveDestinationInfoList({}, key);

    EXPECT_EQ(store.password(PreferenceKeys::kCredentialService, copyAccount), secret);
    EXPECT_EQ(store.password(PreferenceKeys::kCredentialService, sharedAccount), secret);
    // Computed under the launcher's bundle. Finding nothing here shows that the password given to
    // the first save was dropped, not filed under another account.
    const QString launcherAccount = AppPreference::credentialAccount(destination(name, zone, {}), key);
    EXPECT_FALSE(store.password(PreferenceKeys::kCredentialService, launcherAccount));
    // A real keyring outlives the run, so both entries are removed by hand. The launcher's account
    // has nothing to remove.
    store.removePassword(PreferenceKeys::kCredentialService, copyAccount);
    store.removePassword(PreferenceKeys::kCredentialService, sharedAccount);
}
