/*
 * Exercises AppPreference against real files: product resources, the favorite and profile folders,
 * destination lists with their passwords, profile parsing and the applet hand-over. The base
 * fixture points the library folders into a temporary root and installs an in-memory credential
 * store, then each test calls the one shared AppPreference and inspects the disk, the store or the
 * captured log. Bundle, environment, credential store and user defaults are process-wide, so a
 * test that switches the bundle must also reset the defaults before it goes on. Resetting the
 * defaults also plays the start of a new run, since lists must then come back from the file.
 * Derived fixtures swap in the system keyring, parse profiles or build a bundle with an applet
 * template.
 */
#include "Common/AppPreference.h"

#include "Common/AppUtil.h"
#include "Common/FavoriteFile.h"
#include "LogCapture.h"
#include "Platform/Bundle.h"
#include "Platform/CredentialStore.h"
#include "Platform/Exception.h"
#include "Platform/Folders.h"
#include "Platform/KeychainCredentialStore.h"
#include "Platform/MemoryCredentialStore.h"
#include "Platform/PropertyList.h"
#include "Platform/SystemInfo.h"
#include "Platform/UserDefaults.h"
#include "PrintTo.h"
#include "UndecodableName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// Must equal the service name AppPreference stores under, because the tests look secrets up in the
// store directly with it.
const QString kService = u"FernHarbour"_s;
const QString kHttpList = u"destinations_http"_s;

// Stands for a store that keeps what it accepts beyond the run (the system's own store).
class LastingMemoryStore : public Platform::MemoryCredentialStore {
public:
    // The answer decides what a save does with an older clear-text password: with true it leaves
    // the defaults file, while under the plain MemoryCredentialStore it stays there.
    bool keepsSecretsAcrossRuns() const override { return true; }
};

// Base of all fixtures here. What it sets up is global to the process, so SetUp installs it anew
// for each test instead of relying on what the previous test left.
class AppPreferenceTest : public ::testing::Test {
protected:
    // The bundle comes first because defaultsFile() is named after its identifier. The cached
    // defaults are dropped and their file removed, so no list saved by an earlier test is seen.
    // The library variables are set again each time because some tests replace or unset them.
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        qputenv("FERNHARBOUR_USER_LIBRARY", QFile::encodeName(m_root.filePath(u"home/Library"_s)));
        qputenv("FERNHARBOUR_LOCAL_LIBRARY", QFile::encodeName(m_root.filePath(u"local/Library"_s)));
        Platform::CredentialStore::setShared(std::make_unique<LastingMemoryStore>());
        Platform::UserDefaults::resetStandardUserDefaults();
        QFile::remove(defaultsFile());
        removeHandOverFiles();
    }

    // One instance serves all tests, so they rely on it looking up the folders, system version and
    // defaults at each call and not once at its creation.
    static AppPreference& prefs() { return AppPreference::sharedInstance(); }

    // The private temporary folder outlives a test: what one test leaves there is gone for the next.
    static void removeHandOverFiles()
    {
        const auto folder = Platform::Folders::privateTemporaryFolder();
        for (const QString& name : {u"path.txt"_s, u"Script.txt"_s}) {
            // Without a private folder the path built here is not used: the loop returns before it
            // removes anything.
            const QFileInfo entry(folder.value_or(QString()) + u'/' + name);
            if (!folder)
                return;
            // isDir() follows links, so the isSymLink() check is needed: a link to a folder is
            // removed as a link, and the contents of its target are left alone.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }

    // Follows the main bundle of the moment: after setMainBundlePath it names the file of the new
    // bundle's domain.
    QString defaultsFile() const
    {
        return Platform::UserDefaults::defaultsDirectory() + u'/' + Platform::Bundle::mainBundle().bundleIdentifier() +
               u".plist"_s;
    }

    // Only joins the path below the temporary root; nothing is created.
    QString lib(const QString& tail) const { return m_root.filePath(tail); }

    // The raw bytes on disk, for searching them for secrets past any cached state. A file that
    // cannot be opened reads as empty.
    QByteArray storedDefaults() const
    {
        QFile file(defaultsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Asks the store for the list's own account only. A password that AppPreference would find in
    // a clear-text entry or under the older account gives nullopt here, which is how the tests
    // tell where a secret really sits.
    static std::optional<QString> secretOf(const DestinationInfo& info, const QString& key)
    {
        return Platform::CredentialStore::shared().password(kService, AppPreference::credentialAccount(info, key));
    }

    // Creates missing parent folders and truncates an existing file. The ASSERT leaves only this
    // helper, not the calling test; the file is closed on return.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The name and the zone are what tell accounts within one list apart; type and object are the
    // same for all destinations made here. A null password stands for a destination without one.
    static DestinationInfo destination(const QString& name, const QString& zone, const QString& password)
    {
        DestinationInfo info;
        info.setHttpDestinationName(name);
        info.setNbpZone(zone);
        info.setNbpType(u"http"_s);
        info.setNbpObject(u"prn"_s);
        info.setPassword(password);
        return info;
    }

    QTemporaryDir m_root;
};

TEST_F(AppPreferenceTest, ProductEntryOfTheMiscellaneousResource)
{
    EXPECT_EQ(prefs().ppdFileNameWithAppName(), u"Sample.ppd"_s);
    EXPECT_EQ(prefs().panesTreeFileNameWithAppName(), u"SamplePanesTree"_s);
    EXPECT_EQ(prefs().convertTableFileNameWithAppName(), u"SampleConvertTable"_s);
    EXPECT_EQ(prefs().supportedIotTypesWithAppName(), QStringList{u"SMP01"_s});
    EXPECT_EQ(prefs().nbpTypeWithAppName(), u"http"_s);
    EXPECT_EQ(prefs().optionWindowTitleWithAppName(), u"VK FernHarbour for Sample"_s);
    EXPECT_EQ(prefs().stringEncodingForServer(), Platform::StringEncoding::UTF8);

    // Capture starts after the successful lookups, so the expected line can only come from the
    // unknown app name.
    Platform::LogCapture log;
    EXPECT_TRUE(prefs().optionWindowTitleWithAppName(u"No such app"_s).isNull());
    EXPECT_TRUE(prefs().ppdFileNameWithAppName(u"No such app"_s).isEmpty());
    EXPECT_TRUE(log.contains(u"##### fail to retrieve infomations dictionary"_s));
}

TEST_F(AppPreferenceTest, FolderOfEachKindBySystemVersion)
{
    struct Case {
        int systemVersion;
        // A member function pointer lets one table drive the three folder kinds through the same
        // loop.
        QStringList (AppPreference::*folders)(bool) const;
        QString expected;
    };
    const QString tail = u"VOSKELAR/Sample/FernQuill/"_s;
    // Favorites stay below the user's Preferences on both versions. The other kinds move from
    // Printers to Preferences at 0x1070; 0x106F is the value just below and still gives Printers.
    const Case cases[] = {
        {0x1060, &AppPreference::favoriteFolderPathArray, u"home/Library/Preferences/"_s + tail + u"favorite"_s},
        {0x1070, &AppPreference::favoriteFolderPathArray, u"home/Library/Preferences/"_s + tail + u"favorite"_s},
        {0x1060, &AppPreference::profileFolderPathArray, u"local/Library/Printers/"_s + tail + u"profile"_s},
        {0x1070, &AppPreference::profileFolderPathArray, u"local/Library/Preferences/"_s + tail + u"profile"_s},
        {0x1060, &AppPreference::spotColorFolderPathArray, u"local/Library/Printers/"_s + tail + u"SpotColor"_s},
        {0x10F0, &AppPreference::spotColorFolderPathArray, u"local/Library/Preferences/"_s + tail + u"SpotColor"_s},
        {0x106F, &AppPreference::spotColorDataUserFolderPathArray,
         u"local/Library/Printers/"_s + tail + u"SpotColorDataUser"_s},
        {0x1070, &AppPreference::spotColorDataUserFolderPathArray,
         u"local/Library/Preferences/"_s + tail + u"SpotColorDataUser"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString() + " on 0x" + QString::number(c.systemVersion, 16).toStdString());
        Platform::SystemInfo::shared().setSystemVersion(c.systemVersion);
        EXPECT_EQ((prefs().*c.folders)(false), QStringList{lib(c.expected)});
        EXPECT_FALSE(QFileInfo::exists(lib(c.expected))) << "asked without the create flag";
    }
}

TEST_F(AppPreferenceTest, NewerSystemsCutTheUserLibraryAtItsLastLibraryComponent)
{
    struct Case {
        int systemVersion;
        QString userLibrary;
        QString expectedBase;
    };
    // The cut is made at the last component named exactly Library: "a/Library/b/Library/c" loses
    // only "/c", not everything after the first Library. "Libraryx" is no match, so that path
    // stays whole, and 0x1060 does not cut at all.
    const Case cases[] = {
        {0x1070, u"a/Library/b/Library/c"_s, u"a/Library/b/Library"_s},
        {0x1070, u"a/Libraryx/c"_s, u"a/Libraryx/c"_s},
        {0x1060, u"a/Library/c"_s, u"a/Library/c"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userLibrary.toStdString());
        Platform::SystemInfo::shared().setSystemVersion(c.systemVersion);
        qputenv("FERNHARBOUR_USER_LIBRARY", QFile::encodeName(lib(c.userLibrary)));
        EXPECT_EQ(prefs().favoriteFolderPathArray(false),
                  QStringList{lib(c.expectedBase) + u"/Preferences/VOSKELAR/Sample/FernQuill/favorite"_s});
    }
}

TEST_F(AppPreferenceTest, CreatedLevelsGet0775WhateverTheMaskAndOldLevelsKeepTheirs)
{
    // The base level exists beforehand with a mode of its own, so the last check can show that
    // only newly made levels get their mode changed.
    ASSERT_TRUE(QDir().mkpath(lib(u"local/Library"_s)));
    ::chmod(QFile::encodeName(lib(u"local/Library"_s)).constData(), 0700);
    // Under this mask a plain mkdir with 0775 would give 0700, so finding 0775 proves the mode is
    // set apart from the mask. The old mask is put back before the first assertion that could
    // leave the test.
    const mode_t previous = ::umask(077);
    const QString profile = prefs().firstProfileFolder(true);
    ::umask(previous);
    ASSERT_TRUE(QFileInfo(profile).isDir());
    // Walks up from the profile folder to the base, so it covers each created level whether the
    // path runs through Printers or Preferences. The assertion above guards the loop: an empty
    // path would never reach the base.
    for (QString level = profile; level != lib(u"local/Library"_s); level = QFileInfo(level).path()) {
        SCOPED_TRACE(level.toStdString());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(level).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0775u);
    }
    struct stat base {};
    ASSERT_EQ(::stat(QFile::encodeName(lib(u"local/Library"_s)).constData(), &base), 0);
    EXPECT_EQ(base.st_mode & 07777, 0700u);
}

// A fresh account has no ~/.local yet: the base levels are the user's alone, the Library's own
// levels keep 0775.
TEST_F(AppPreferenceTest, FirstFavoriteAccessMakesTheDataHomeLevelsPrivate)
{
    // Saved because the test moves the home folder of the whole process. Both are put back before
    // the first expectation.
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString fresh = lib(u"fresh"_s);
    ASSERT_TRUE(QDir().mkpath(fresh));
    qputenv("HOME", QFile::encodeName(fresh));
    qunsetenv("XDG_DATA_HOME");
    // SetUp's override has to go, or the user library would not be derived from the home folder at
    // all. The next SetUp sets it again.
    qunsetenv("FERNHARBOUR_USER_LIBRARY");
    // With no mask bits set, a mode of 0700 can only come from the code that creates the folder.
    const mode_t previousMask = ::umask(0);
    prefs().arrayForFavoritePath();
    ::umask(previousMask);
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", dataHome);

    // When stat fails the answer is 01, a mode that no expectation below asks for, so a folder
    // that was never made fails the comparison instead of passing unnoticed.
    const auto modeOf = [&](const QString& tail) {
        struct stat st {};
        return ::stat(QFile::encodeName(fresh + tail).constData(), &st) == 0 ? st.st_mode & 07777 : 01u;
    };
    EXPECT_EQ(modeOf(u"/.local"_s), 0700u);
    EXPECT_EQ(modeOf(u"/.local/share"_s), 0700u);
    for (const QString& tail :
         {u"/.local/share/FernHarbour"_s, u"/.local/share/FernHarbour/Library/Preferences"_s,
          u"/.local/share/FernHarbour/Library/Preferences/VOSKELAR/Sample/FernQuill/favorite"_s}) {
        SCOPED_TRACE(tail.toStdString());
        EXPECT_EQ(modeOf(tail), 0775u);
    }
}

TEST_F(AppPreferenceTest, AFolderThatCannotBeMadeIsLogged)
{
    // A regular file stands where a parent folder is needed. That fails even for root, which a
    // folder with its permissions removed would not. The log must name this blocking level and not
    // the full favorite path.
    writeFile(lib(u"plain-file"_s), "x");
    qputenv("FERNHARBOUR_USER_LIBRARY", QFile::encodeName(lib(u"plain-file/Library"_s)));
    Platform::LogCapture log;
    EXPECT_EQ(prefs().arrayForFavoritePath(), QStringList());
    EXPECT_TRUE(log.contains(u"##### fail to create \""_s + lib(u"plain-file"_s) + u"\" ("_s))
        << log.lines().join(u'\n').toStdString();
}

TEST_F(AppPreferenceTest, FavoriteListingKeepsOnlyVisiblePlainFavoriteFiles)
{
    // Each entry but the last breaks one rule: a leading dot, a suffix in capitals, another
    // suffix, a folder with the right suffix.
    const QString folder = prefs().favoriteFolderPathArray(true).value(0);
    writeFile(folder + u"/.hidden.pfj"_s, "x");
    writeFile(folder + u"/upper.PFJ"_s, "x");
    writeFile(folder + u"/other.txt"_s, "x");
    ASSERT_TRUE(QDir().mkpath(folder + u"/folder.pfj"_s));
    writeFile(folder + u"/plain.pfj"_s, "x");
    EXPECT_EQ(prefs().arrayForFavoritePath(), QStringList{folder + u"/plain.pfj"_s});
}

// A name that is not valid text is left out and logged, not listed to be refused later as missing.
TEST_F(AppPreferenceTest, FavoriteAndProfileListingsLeaveOutNamesThatAreNotText)
{
    struct Case {
        const char* what;
        QString folder;
        QByteArray suffix;
        std::function<QStringList(const QString&)> list;
    };
    const Case cases[] = {
        {"favorites", prefs().favoriteFolderPathArray(true).value(0), ".pfj",
         [](const QString& folder) { return AppPreference::_pathArrayForOneFavoriteFolder(folder); }},
        {"profiles", prefs().profileFolderPathArray(true).value(0), ".cps",
         [](const QString& folder) { return AppPreference::_pathArrayForOneProfileFolder(folder); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.folder.isEmpty());
        ASSERT_TRUE(QDir().mkpath(c.folder));
        // Both names are valid text and must be listed. The second one shows that a name is judged
        // by its bytes and not by how its decoded form looks.
        for (const QByteArray& name : {"good" + c.suffix, kReplacementCharacterName + c.suffix})
            ASSERT_TRUE(makeEntryNamed(c.folder, name, false)) << name.toStdString();
        const EntryNamed bad(c.folder, kUndecodableName + c.suffix, false);
        ASSERT_TRUE(bad.isMade());
        Platform::LogCapture log;
        // Sorted before comparing, so the test does not depend on the order in which the folder is
        // read.
        QStringList listed = c.list(c.folder);
        listed.sort();
        EXPECT_EQ(listed, (QStringList{c.folder + u"/good"_s + QString::fromLatin1(c.suffix),
                                       c.folder + u'/' + QString::fromUtf8(kReplacementCharacterName + c.suffix)}));
        EXPECT_TRUE(log.contains(kUndecodableNameInLog + QString::fromLatin1(c.suffix)))
            << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(AppPreferenceTest, SavingAFavoriteRefusesPathsAndReportsFailedWrites)
{
    const PlistDict options{{u"QZA"_s, u"1"_s}};
    // Covers separators, the two dot names, an embedded NUL, a leading dot and control characters.
    // The _s literal carries its length, so "a\0b" really arrives as three characters and is not
    // cut to "a".
    for (const QString& name :
         {u"../escape"_s, u"."_s, u".."_s, u"a/b"_s, u"a\0b"_s, u".hidden"_s, u"a\tb"_s, u"a\nb"_s, u"a\r"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(prefs().saveFavoriteOnFavoriteDirectory(name, u""_s, options).has_value());
    }
    // Hidden and system entries are included, since a refused name such as ".hidden" would
    // otherwise leave a file that the listing does not show.
    const QString folder = prefs().favoriteFolderPathArray(true).value(0);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList())
        << "no stray file";
    // Three ways of having nothing to save: no name, no options, and options that are present but
    // empty.
    EXPECT_FALSE(prefs().saveFavoriteOnFavoriteDirectory(QString(), u""_s, options).has_value());
    EXPECT_FALSE(prefs().saveFavoriteOnFavoriteDirectory(u"n"_s, u""_s, std::nullopt).has_value());
    EXPECT_FALSE(prefs().saveFavoriteOnFavoriteDirectory(u"n"_s, u""_s, PlistDict()).has_value());
    EXPECT_EQ(prefs().arrayForFavoritePath(), QStringList());

    // A folder where the file should go makes the write fail, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(folder + u"/Taken.pfj"_s));
    EXPECT_FALSE(prefs().saveFavoriteOnFavoriteDirectory(u"Taken"_s, u""_s, options).has_value());
}

TEST_F(AppPreferenceTest, DestinationListKeepsPasswordsInTheStoreOnly)
{
    // Both passwords share the prefix "s3cret", so one search of the file finds either of them.
    const QList<DestinationInfo> list{destination(u"Office"_s, u"10.0.0.1"_s, u"s3cret-one"_s),
                                      destination(u"Lab"_s, u"10.0.0.2"_s, u"s3cret-two"_s)};
    prefs().saveDestinationInfoList(list, u"destinations_http"_s);

    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains("s3cret")) << stored.toStdString();
    const auto plist = Platform::PropertyList::read(stored);
    ASSERT_TRUE(plist.has_value());
    const PlistArray array = plist->toDict().value(u"destinations_http"_s).toArray();
    ASSERT_EQ(array.size(), 2u);
    // The key itself must be missing; an empty password value would not be enough.
    for (const PlistValue& element : array)
        EXPECT_FALSE(element.toDict().contains(u"password"_s));
    EXPECT_EQ(secretOf(list.at(0), kHttpList), u"s3cret-one"_s);

    // Drops the cached defaults, so the list is read from the file while the passwords come from
    // the store, which stays in place. The load has to join the two again.
    Platform::UserDefaults::resetStandardUserDefaults();
    const auto loaded = prefs().destinationInfoListForKey(u"destinations_http"_s);
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->size(), 2);
    EXPECT_EQ(loaded->at(0).httpDestinationName(), u"Office"_s);
    EXPECT_EQ(loaded->at(0).password(), u"s3cret-one"_s);
    EXPECT_EQ(loaded->at(1).password(), u"s3cret-two"_s);
}

TEST_F(AppPreferenceTest, OldStoredPasswordIsReadAndMovesToTheStoreAtTheNextSave)
{
    // toDictionary() carries no password here, so the clear-text entry of older data is built by
    // hand.
    PlistDict old = destination(u"Old"_s, u"srv"_s, QString()).toDictionary();
    old.insert(u"password"_s, u"legacy-pw"_s);
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    // The string and the number check that loading skips foreign elements and keeps the one
    // dictionary, instead of giving up on the whole list.
    defaults.setObject(PlistArray{old, u"not a dictionary"_s, 7}, u"destinations_http"_s);
    ASSERT_TRUE(defaults.synchronize());

    auto loaded = prefs().destinationInfoListForKey(u"destinations_http"_s);
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->size(), 1) << "non-dictionary elements are dropped";
    EXPECT_EQ(loaded->at(0).password(), u"legacy-pw"_s);

    // The save writes back what the load returned. Afterwards the password must be in the list's
    // own account and gone from the file.
    prefs().saveDestinationInfoList(*loaded, u"destinations_http"_s);
    EXPECT_FALSE(storedDefaults().contains("legacy-pw"));
    EXPECT_EQ(secretOf(loaded->at(0), kHttpList), u"legacy-pw"_s);
}

TEST_F(AppPreferenceTest, LeavingTheListOrLosingThePasswordRemovesTheSecret)
{
    const DestinationInfo a = destination(u"A"_s, u"h1"_s, u"pa"_s);
    const DestinationInfo b = destination(u"B"_s, u"h2"_s, u"pb"_s);
    prefs().saveDestinationInfoList({a, b}, u"destinations_http"_s);
    ASSERT_EQ(secretOf(a, kHttpList), u"pa"_s);
    // Covers both ways to lose a secret in one save: A is no longer in the list, and B is still
    // there but without a password.
    prefs().saveDestinationInfoList({destination(u"B"_s, u"h2"_s, QString())}, u"destinations_http"_s);
    EXPECT_FALSE(secretOf(a, kHttpList).has_value());
    EXPECT_FALSE(secretOf(b, kHttpList).has_value());

    prefs().saveDestinationInfoList({}, u"destinations_http"_s);
    const auto empty = prefs().destinationInfoListForKey(u"destinations_http"_s);
    ASSERT_TRUE(empty.has_value()) << "an empty list is stored as an empty array";
    EXPECT_TRUE(empty->isEmpty());
    // A list that was never saved gives nullopt, unlike the saved empty list above, so callers can
    // tell the two apart.
    EXPECT_FALSE(prefs().destinationInfoListForKey(u"destinations_pap"_s).has_value());
}

// One account per list and product copy: a destination of the same name and server in another
// list keeps its own secret, and names holding "@" or "/" cannot make two accounts meet.
TEST_F(AppPreferenceTest, EachListKeepsItsOwnSecretUnderAnUnambiguousAccount)
{
    const QString otherList = u"destinations_httpSMP02"_s;
    prefs().saveDestinationInfoList({destination(u"Office"_s, u"srv"_s, u"first"_s)}, kHttpList);
    prefs().saveDestinationInfoList({destination(u"Office"_s, u"srv"_s, u"second"_s)}, otherList);
    // Joined without escaping, the first two would both read "a@b@c" and the last two "x/y/z". All
    // four passwords must survive side by side.
    prefs().saveDestinationInfoList(
        {destination(u"a@b"_s, u"c"_s, u"third"_s), destination(u"a"_s, u"b@c"_s, u"fourth"_s),
         destination(u"x/y"_s, u"z"_s, u"fifth"_s), destination(u"x"_s, u"y/z"_s, u"sixth"_s)},
        u"destinations_pap"_s);
    const auto passwordsOf = [](const QString& key) {
        QStringList passwords;
        // A list that is missing counts as empty here, so the comparison fails on it instead of
        // dereferencing nothing.
        for (const DestinationInfo& info : prefs().destinationInfoListForKey(key).value_or(QList<DestinationInfo>()))
            passwords << info.password();
        return passwords;
    };
    Platform::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(passwordsOf(kHttpList), QStringList{u"first"_s});
    EXPECT_EQ(passwordsOf(otherList), QStringList{u"second"_s});
    EXPECT_EQ(passwordsOf(u"destinations_pap"_s), (QStringList{u"third"_s, u"fourth"_s, u"fifth"_s, u"sixth"_s}));

    prefs().saveDestinationInfoList({}, otherList);
    EXPECT_EQ(passwordsOf(kHttpList), QStringList{u"first"_s}) << "emptying one list leaves the other's secret";

    // The account is domain, list key, name and zone joined by "/", with each part
    // percent-encoded: "a/b@c" becomes "a%2Fb%40c" and "h%t" becomes "h%25t". Encoding the percent
    // sign too keeps different names from turning into the same text.
    const QString account = AppPreference::credentialAccount(destination(u"a/b@c"_s, u"h%t"_s, QString()), kHttpList);
    EXPECT_EQ(account,
              QString::fromLatin1(QUrl::toPercentEncoding(Platform::UserDefaults::standardUserDefaults().domain())) +
                  u"/destinations_http/a%2Fb%40c/h%25t"_s);
}

// Secrets of older data sit under "<paramName>@<nbpZone>"; the next save moves them to the
// list's own account.
TEST_F(AppPreferenceTest, SecretUnderTheOlderAccountMovesAtTheNextSave)
{
    Platform::CredentialStore& store = Platform::CredentialStore::shared();
    // Plants the secret under name "Old" and zone "srv" in the older form. The list entry stored
    // below holds no password, so the one loaded can only come from this account.
    ASSERT_TRUE(store.setPassword(kService, u"Old@srv"_s, u"moved-pw"_s));
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    defaults.setObject(PlistArray{destination(u"Old"_s, u"srv"_s, QString()).toDictionary()}, kHttpList);
    ASSERT_TRUE(defaults.synchronize());

    const auto loaded = prefs().destinationInfoListForKey(kHttpList);
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->size(), 1);
    EXPECT_EQ(loaded->at(0).password(), u"moved-pw"_s);
    // The move must both write the new account and delete the old one; a copy left behind would
    // outlive later removals of the destination.
    prefs().saveDestinationInfoList(*loaded, kHttpList);
    EXPECT_EQ(secretOf(loaded->at(0), kHttpList), u"moved-pw"_s);
    EXPECT_FALSE(store.password(kService, u"Old@srv"_s).has_value());
    EXPECT_FALSE(storedDefaults().contains("moved-pw"));
}

// While secrets only live in memory, an older clear-text entry is the one copy that outlives the
// run: it stays as it was stored, and no password typed meanwhile joins it on disk.
TEST_F(AppPreferenceTest, ClearTextEntryStaysUntilALastingStoreHoldsTheSecret)
{
    // Replaces the lasting store of SetUp by one that reports its secrets do not survive the run.
    Platform::CredentialStore::setShared(std::make_unique<Platform::MemoryCredentialStore>());
    PlistDict old = destination(u"Old"_s, u"srv"_s, QString()).toDictionary();
    old.insert(u"password"_s, u"legacy-pw"_s);
    Platform::UserDefaults::standardUserDefaults().setObject(PlistArray{old}, kHttpList);
    auto loaded = prefs().destinationInfoListForKey(kHttpList);
    ASSERT_TRUE(loaded.has_value());
    // Adds a destination whose password was never on disk. The save must treat it differently from
    // the older entry: legacy-pw stays in the file, typed-pw must not reach it.
    loaded->append(destination(u"New"_s, u"srv"_s, u"typed-pw"_s));
    prefs().saveDestinationInfoList(*loaded, kHttpList);
    EXPECT_TRUE(storedDefaults().contains("legacy-pw"));
    EXPECT_FALSE(storedDefaults().contains("typed-pw"));

    // Fresh defaults and an empty store play the next run. Both destinations are still listed, and
    // legacy-pw can only have come from the file. As this store lasts, the following save may
    // clear it there.
    Platform::UserDefaults::resetStandardUserDefaults();
    Platform::CredentialStore::setShared(std::make_unique<LastingMemoryStore>());
    loaded = prefs().destinationInfoListForKey(kHttpList);
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->size(), 2);
    EXPECT_EQ(loaded->at(0).password(), u"legacy-pw"_s) << "the next run still has the password";
    prefs().saveDestinationInfoList(*loaded, kHttpList);
    EXPECT_FALSE(storedDefaults().contains("legacy-pw"));
    EXPECT_EQ(secretOf(loaded->at(0), kHttpList), u"legacy-pw"_s);
}

// The lists against the system's store (scripts/with-keyring gives each run a private one).
class DestinationListKeychainTest : public AppPreferenceTest {
protected:
    // The skip returns before the base SetUp, so nothing global is touched without the private
    // keyring. The keychain store goes in last because the base SetUp installs the in-memory one
    // and would replace it.
    void SetUp() override
    {
        if (qEnvironmentVariable("FERN_TEST_KEYRING") != u"1"_s)
            GTEST_SKIP() << "needs the private keyring session of scripts/with-keyring";
        AppPreferenceTest::SetUp();
        Platform::KeychainCredentialStore::installAsShared();
    }

    // Another product copy: a bundle of its own identifier, so another defaults domain.
    void useOtherProductCopy()
    {
        // The account of a secret begins with the defaults domain, so the same list key and
        // destination lead to another account under this identifier. The reset is needed because
        // the cached defaults still belong to the previous bundle.
        const QString bundle = lib(u"Other.app"_s);
        writeFile(bundle + u"/Contents/Info.plist"_s,
                  Platform::PropertyList::write(PlistDict{{u"CFBundleName"_s, u"Other"_s},
                                                          {u"CFBundleIdentifier"_s, u"org.fernharbour.other"_s}}));
        Platform::Bundle::setMainBundlePath(bundle);
        Platform::UserDefaults::resetStandardUserDefaults();
    }

    // Goes back without removing any defaults file, so lists saved earlier under the sample bundle
    // can be read again.
    void useSampleCopy()
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        Platform::UserDefaults::resetStandardUserDefaults();
    }

    // The placeholder text keeps a missing list, or one with more than one entry, from being
    // mistaken for a destination with an empty password.
    static QString onlyPassword(const QString& key)
    {
        const auto list = prefs().destinationInfoListForKey(key);
        return list && list->size() == 1 ? list->first().password() : u"<no single destination>"_s;
    }

    // Every file of the test process's private folders and of the keyring's own home.
    static QStringList filesHolding(const QString& secret)
    {
        // Starts at the parent of the home folder, so folders lying beside it are searched as
        // well.
        QStringList roots{QFileInfo(QDir::homePath()).path()};
        if (!qEnvironmentVariableIsEmpty("FERN_KEYRING_HOME"))
            roots << qEnvironmentVariable("FERN_KEYRING_HOME");
        QStringList found;
        for (const QString& root : roots) {
            QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = file.readAll();
                // Looks for the secret as UTF-8 and as the UTF-16 bytes QString holds in memory,
                // so a dump of a string in either form is found.
                if (bytes.contains(secret.toUtf8()) ||
                    bytes.contains(QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)))
                    found << file.fileName();
            }
        }
        return found;
    }

    // Names of their own per run, so repeated and parallel runs never meet in the shared keyring.
    const QString m_run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString m_listOne = u"destinations_httpSMP01-"_s + m_run;
    const QString m_listTwo = u"destinations_httpSMP02-"_s + m_run;
};

TEST_F(DestinationListKeychainTest, ListsWithTheSameDestinationKeepTheirOwnPasswords)
{
    // Each secret carries the run's id, so a hit in the file search belongs to this run.
    const QString one = u"pw-one-"_s + m_run;
    const QString two = u"pw-two-"_s + m_run;
    const QString other = u"pw-other-"_s + m_run;
    // Name and zone are the same in all three saves. The first two accounts differ only in the
    // list key, the first and third only in the domain.
    prefs().saveDestinationInfoList({destination(u"Office"_s, u"10.0.0.1"_s, one)}, m_listOne);
    prefs().saveDestinationInfoList({destination(u"Office"_s, u"10.0.0.1"_s, two)}, m_listTwo);
    useOtherProductCopy();
    prefs().saveDestinationInfoList({destination(u"Office"_s, u"10.0.0.1"_s, other)}, m_listOne);

    // The next run, with a fresh store object.
    Platform::KeychainCredentialStore::installAsShared();
    useSampleCopy();
    EXPECT_EQ(onlyPassword(m_listOne), one);
    EXPECT_EQ(onlyPassword(m_listTwo), two);
    useOtherProductCopy();
    EXPECT_EQ(onlyPassword(m_listOne), other);

    // Still the other product copy: this removes its secret, and the sample copy's list of the
    // same key must not notice.
    prefs().saveDestinationInfoList({destination(u"Office"_s, u"10.0.0.1"_s, QString())}, m_listOne);
    useSampleCopy();
    EXPECT_EQ(onlyPassword(m_listOne), one) << "emptying another copy's list leaves this one's password";
    EXPECT_EQ(onlyPassword(m_listTwo), two);
    // None of the three may be readable in any file, which includes the defaults files of both
    // copies and the keyring's own storage.
    for (const QString& secret : {one, two, other})
        EXPECT_EQ(filesHolding(secret), QStringList()) << secret.toStdString();

    // The sample copy is active again, so these two saves remove the remaining secrets and leave
    // none of this run in the keyring.
    prefs().saveDestinationInfoList({}, m_listOne);
    prefs().saveDestinationInfoList({}, m_listTwo);
    Platform::UserDefaults::resetStandardUserDefaults();
    const auto emptied = prefs().destinationInfoListForKey(m_listOne);
    ASSERT_TRUE(emptied.has_value());
    EXPECT_TRUE(emptied->isEmpty());
    // Asks the keyring itself, because an empty list would look the same even if its secret had
    // been left behind.
    EXPECT_FALSE(Platform::CredentialStore::shared()
                     .password(kService,
                               AppPreference::credentialAccount(destination(u"Office"_s, u"10.0.0.1"_s, {}), m_listOne))
                     .has_value());
}

class ProfileFileTest : public AppPreferenceTest {
protected:
    // All cases share one path. Each write truncates the file, so the reader must take its
    // contents anew at every call.
    std::optional<PlistDict> read(const QByteArray& bytes)
    {
        const QString path = lib(u"p.cps"_s);
        writeFile(path, bytes);
        return prefs().profileDictionaryWithContentsOfFile(path);
    }
};

TEST_F(ProfileFileTest, LinesOfKeyAndValue)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        PlistDict expected;
    };
    // The "blanks" row shows the order of steps: the line "  A =  v " is trimmed as a whole to "A
    // =  v" and then split at the first equals sign, so the key keeps its trailing blank and the
    // value its leading ones. "K=" is kept with an empty value, while "=v" has no key and is
    // dropped. The byte 0x82 alone is not valid UTF-8, and code page 850 reads it as é.
    const Case cases[] = {
        {"CR LF", "A=1\r\nB=2\r\n", {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}}},
        {"LF only keeps every character", "A=1\nB=22\n", {{u"A"_s, u"1"_s}, {u"B"_s, u"22"_s}}},
        {"CR only", "A=1\rB=2\r", {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}}},
        {"last line without a line end", "A=1\r\nB=xyz", {{u"A"_s, u"1"_s}, {u"B"_s, u"xyz"_s}}},
        {"second equals sign stays in the value", "A=b=c\r\n", {{u"A"_s, u"b=c"_s}}},
        {"blanks", "  A =  v \r\n", {{u"A "_s, u"  v "_s}}},
        {"empty lines, no key, no equals", "\r\n=v\r\nnoequals\r\nK=\r\n", {{u"K"_s, u""_s}}},
        {"later key replaces", "A=1\r\nA=2\r\n", {{u"A"_s, u"2"_s}}},
        {"UTF-8", "Name=caf\xc3\xa9\r\n", {{u"Name"_s, u"caf\u00e9"_s}}},
        {"not UTF-8 is read as code page 850", "Name=caf\x82\r\n", {{u"Name"_s, u"caf\u00e9"_s}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.bytes), c.expected);
    }
}

TEST_F(ProfileFileTest, MissingAndEmptyPaths)
{
    // An empty path quietly gives nullopt, while a path that names no file raises an exception, so
    // a caller must be ready for both.
    EXPECT_FALSE(prefs().profileDictionaryWithContentsOfFile(QString()).has_value());
    try {
        prefs().profileDictionaryWithContentsOfFile(lib(u"none.cps"_s));
        FAIL() << "no exception";
    } catch (const Platform::Exception& e) {
        EXPECT_EQ(e.name(), u"File not found"_s);
        EXPECT_EQ(e.reason(), lib(u"none.cps"_s) + u" not found"_s);
    }
}

// What is not a regular file of bounded size is never read: a FIFO would block, a device never ends.
TEST_F(ProfileFileTest, FilesThatAreNotPlainOrTooLargeGiveNilAndALogLine)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    };
    // The last case writes kMaxProfileBytes - 2 letters plus the three bytes "=\r\n", which is the
    // cap plus one. Its content would otherwise parse as a valid line, so only the size can be the
    // reason for refusing it.
    const Case cases[] = {
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a link to an endless device", [](const QString& path) { ASSERT_TRUE(QFile::link(u"/dev/zero"_s, path)); }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
        {"one byte over the cap",
         [](const QString& path) { writeFile(path, QByteArray(AppPreference::kMaxProfileBytes - 2, 'A') + "=\r\n"); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a path of its own, since what the previous one made still stands there.
        // The log line is expected to quote the file name alone, without its folder.
        const QString path = lib(u"odd%1.cps"_s.arg(++n));
        c.make(path);
        Platform::LogCapture log;
        EXPECT_FALSE(prefs().profileDictionaryWithContentsOfFile(path).has_value());
        EXPECT_TRUE(log.contains(u"##### fail to read \"odd%1.cps\" (encoding="_s.arg(n)))
            << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(AppPreferenceTest, MissingAppletTemplateLeavesNoTrace)
{
    // Every product carries the template: a bundle of the test's own lacks it.
    const QString bundle = lib(u"NoTemplate.app"_s);
    writeFile(bundle + u"/Contents/Info.plist"_s,
              Platform::PropertyList::write(PlistDict{{u"CFBundleIdentifier"_s, u"org.fernharbour.test"_s}}));
    Platform::Bundle::setMainBundlePath(bundle);
    Platform::UserDefaults::resetStandardUserDefaults();
    // Must return without an exception and without traces. SetUp has cleared the private folder,
    // so a file found there below would come from this call.
    prefs().makeDroplet(lib(u"My.app"_s), u"on open\r"_s);
    const auto folder = Platform::Folders::privateTemporaryFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_FALSE(QFileInfo::exists(*folder + u"/path.txt"_s));
    EXPECT_FALSE(QFileInfo::exists(*folder + u"/Script.txt"_s));
    EXPECT_FALSE(Platform::UserDefaults::standardUserDefaults().isStored(u"Applet path"_s));
}

class AppletHandOverTest : public AppPreferenceTest {
protected:
    // A bundle of our own that carries a template program which touches the marker when it runs.
    void useBundleWithAppletTemplate(const QString& marker)
    {
        // The template is a bundle nested in the resources; its Info.plist names the executable
        // that is looked for in Contents/MacOS.
        const QString bundle = lib(u"Test.app"_s);
        const QString forge = bundle + u"/Contents/Resources/NUVRA_AppletForge.app"_s;
        writeFile(bundle + u"/Contents/Info.plist"_s,
                  Platform::PropertyList::write(
                      PlistDict{{u"CFBundleName"_s, u"T"_s}, {u"CFBundleIdentifier"_s, u"org.fernharbour.test"_s}}));
        writeFile(forge + u"/Contents/Info.plist"_s,
                  Platform::PropertyList::write(PlistDict{{u"CFBundleExecutable"_s, u"forge"_s}}));
        writeFile(forge + u"/Contents/MacOS/forge"_s, "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n");
        // writeFile leaves the script without the execute bit, and it could not be launched
        // without it.
        QFile::setPermissions(forge + u"/Contents/MacOS/forge"_s,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The bundle must change before the file is removed, since defaultsFile() follows it;
        // SetUp has removed only the sample bundle's file.
        Platform::Bundle::setMainBundlePath(bundle);
        Platform::UserDefaults::resetStandardUserDefaults();
        QFile::remove(defaultsFile()); // left by an earlier test of this bundle
    }
};

TEST_F(AppletHandOverTest, AppletHandOverWritesUtf8FilesInThePrivateFolderAndLaunchesTheTemplate)
{
    const QString marker = lib(u"launched"_s);
    useBundleWithAppletTemplate(marker);

    // Holds quotes, a backslash, a lone carriage return and a character outside ASCII, all of
    // which a converting or escaping write would change.
    const QString script = u"tell application \"\u30c6\\x\"\r"_s;
    prefs().makeDroplet(u"/apps/\u8868.app"_s, script);

    const QString folder = Platform::Folders::privateTemporaryFolder().value_or(QString());
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey(u"Applet path"_s), folder + u"/path.txt"_s);
    EXPECT_EQ(defaults.stringForKey(u"Applet script"_s), folder + u"/Script.txt"_s);
    QFile pathFile(folder + u"/path.txt"_s);
    QFile scriptFile(folder + u"/Script.txt"_s);
    ASSERT_TRUE(pathFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(scriptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(pathFile.readAll(), u"/apps/\u8868.app"_s.toUtf8());
    EXPECT_EQ(scriptFile.readAll(), script.toUtf8()) << "no byte is rewritten";
    // Exactly mode 0600: Qt reports the owner's bits a second time as those of the current user,
    // hence four flags, and any group or other bit breaks the equality.
    for (const QString& file : {pathFile.fileName(), scriptFile.fileName()})
        EXPECT_EQ(QFile::permissions(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << file.toStdString();
    // The template runs as a process of its own and may finish after makeDroplet returns, so the
    // marker is polled for, 1000 times 10 ms or about ten seconds at most.
    for (int i = 0; i < 1000 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

// A link planted at either hand-over file fails the hand-over; its target is left as it was.
TEST_F(AppletHandOverTest, ALinkAtAHandOverFileIsNeverWrittenThrough)
{
    useBundleWithAppletTemplate(lib(u"launched"_s));
    const QString folder = Platform::Folders::privateTemporaryFolder().value_or(QString());
    ASSERT_FALSE(folder.isEmpty());
    const QString victim = lib(u"victim"_s);
    for (const QString& planted : {u"path.txt"_s, u"Script.txt"_s}) {
        SCOPED_TRACE(planted.toStdString());
        // The target is written anew in each round, before the link exists. The clean-up that
        // follows removes the previous round's link and not its target, and makes room for the new
        // one.
        writeFile(victim, "precious");
        removeHandOverFiles();
        ASSERT_TRUE(QFile::link(victim, folder + u'/' + planted));
        Platform::LogCapture log;
        EXPECT_THROW(prefs().makeDroplet(u"/apps/A.app"_s, u"on open\r"_s), Platform::Exception);
        EXPECT_TRUE(log.contains(u"##### fail to update \""_s + folder + u'/' + planted + u'"'));
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "precious");
        // The link must still be there: the hand-over has to fail on it, neither writing through
        // it nor replacing it with a file.
        EXPECT_TRUE(QFileInfo(folder + u'/' + planted).isSymLink());
    }
}

// Either file failing fails the whole hand-over: the localized "Error" exception and no defaults.
TEST_F(AppletHandOverTest, AFailedFileRaisesAndStoresNoDefaults)
{
    useBundleWithAppletTemplate(lib(u"launched"_s));
    const QString folder = Platform::Folders::privateTemporaryFolder().value_or(QString());
    ASSERT_FALSE(folder.isEmpty());
    for (const QString& blocked : {u"path.txt"_s, u"Script.txt"_s}) {
        SCOPED_TRACE(blocked.toStdString());
        // Clears the folder that blocked the previous round, so only one of the two files is
        // blocked at a time. mkpath then makes the private folder with a mode that depends on the
        // mask, and chmod gives it back to the owner alone.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder + u'/' + blocked)) << "a folder in its place makes the write fail";
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        Platform::LogCapture log;
        try {
            prefs().makeDroplet(u"/apps/A.app"_s, u"on open\r"_s);
            // Records the failure without leaving the test, so the log checks and the next round
            // still run.
            ADD_FAILURE() << "no exception";
        } catch (const Platform::Exception& e) {
            EXPECT_EQ(e.name(), BSLocalizedString(u"Error"_s));
            EXPECT_EQ(e.reason(), BSLocalizedString(u"msgFailToSaveApplet"_s));
        }
        // Two lines are expected: one for the file that could not be written, one for the applet
        // as a whole.
        EXPECT_TRUE(log.contains(u"##### fail to update \""_s + folder + u'/' + blocked + u'"'));
        EXPECT_TRUE(log.contains(u"##### fail to save applet \"/apps/A.app\""_s));
        // Holds for Script.txt as well, so the defaults may be stored only after both files are
        // written; otherwise they would point at half a hand-over.
        EXPECT_FALSE(Platform::UserDefaults::standardUserDefaults().isStored(u"Applet path"_s));
    }
}

} // namespace
