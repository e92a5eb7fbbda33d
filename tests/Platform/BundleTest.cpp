/*
 * Runs Bundle against two fixture applications on disk, Tiny with an Info.plist and Legacy without
 * one, and against a built sample bundle. The localisation tests first write AppleLanguages to the
 * shared UserDefaults, then make a Bundle and ask it for strings or paths. Both that setting and
 * the main bundle's path are process-wide and nothing here puts them back, so a test whose result
 * depends on the language has to set it itself. Expected paths are built from the fixture path,
 * which keeps the tables independent of where the sources lie.
 */
#include "Platform/Bundle.h"

#include "Platform/UserDefaults.h"

#include "PrintTo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;
using Platform::Bundle;
using Platform::PlistArray;
using Platform::PlistValue;
using Platform::UserDefaults;

namespace {

// Tiny is localised in folders named by language code (en, ja), Legacy under the older names
// English and Japanese, so the two together cover both naming styles.
const QString kTiny = QStringLiteral(FERN_TEST_FIXTURES "/Tiny.app");
const QString kLegacy = QStringLiteral(FERN_TEST_FIXTURES "/Legacy.app");

// Keeps the order of the names, since their order is the order of preference. An empty list gives
// an empty array, which one case below uses for a user without any preference.
PlistArray languages(const QStringList& names)
{
    PlistArray array;
    for (const QString& name : names)
        array.emplace_back(name);
    return array;
}

// Sets the user's "AppleLanguages" for the test; a Bundle made afterwards reads it.
class BundleTest : public ::testing::Test {
protected:
    // The value stays in the process-wide defaults until the next call, also across tests.
    static void preferLanguages(const QStringList& names)
    {
        UserDefaults::standardUserDefaults().setObject(PlistValue(languages(names)), u"AppleLanguages"_s);
    }
};

TEST_F(BundleTest, LayoutAndInfoDictionary)
{
    // The trailing slash has to be dropped: bundlePath() is compared with kTiny, which has none,
    // and the other paths must not get a double slash.
    const Bundle bundle(kTiny + u"/"_s);
    EXPECT_EQ(bundle.bundlePath(), kTiny);
    EXPECT_EQ(bundle.contentsPath(), kTiny + u"/Contents"_s);
    EXPECT_EQ(bundle.resourcePath(), kTiny + u"/Contents/Resources"_s);
    EXPECT_EQ(bundle.plugInsPath(), kTiny + u"/Contents/PlugIns"_s);
    EXPECT_EQ(bundle.executablePath(), kTiny + u"/Contents/MacOS/Tiny"_s);
    EXPECT_EQ(bundle.bundleIdentifier(), u"org.fernharbour.test.Tiny"_s);
    EXPECT_EQ(bundle.infoValue(u"QZPaneCount"_s), PlistValue(2));
    EXPECT_TRUE(bundle.infoValue(u"Absent"_s).isNull());
    // The expected order is not alphabetical (CFBundleIdentifier comes before CFBundleExecutable),
    // so a dictionary that sorted its keys would fail here.
    EXPECT_EQ(bundle.infoDictionary().keys(),
              (QStringList{u"CFBundleIdentifier"_s, u"CFBundleExecutable"_s, u"QZPaneCount"_s}));

    // Copies share what was read.
    const Bundle copy = bundle;
    // Compares addresses, not contents: a copy that read the file again would hold equal values
    // and still fail.
    EXPECT_EQ(&copy.infoDictionary(), &bundle.infoDictionary());
}

TEST_F(BundleTest, BundleWithPathNeedsAContentsFolder)
{
    EXPECT_TRUE(Bundle::bundleWithPath(kTiny).has_value());
    // The Contents folder exists but has no Contents of its own, so being an existing folder is
    // not enough.
    EXPECT_FALSE(Bundle::bundleWithPath(kTiny + u"/Contents"_s).has_value());
    EXPECT_FALSE(Bundle::bundleWithPath(QStringLiteral(FERN_TEST_FIXTURES "/Absent.app")).has_value());

    // Without an Info.plist a bundle has no identifier and no executable.
    const std::optional<Bundle> legacy = Bundle::bundleWithPath(kLegacy);
    // An assertion that ends the test, because the lines below dereference the optional.
    ASSERT_TRUE(legacy.has_value());
    EXPECT_TRUE(legacy->infoDictionary().isEmpty());
    EXPECT_EQ(legacy->bundleIdentifier(), QString());
    EXPECT_EQ(legacy->executablePath(), QString());
}

// A region is dropped to find a match (ja-JP and ja_JP both give ja), languages the bundle lacks
// are skipped, and English is added at the end unless it is already listed. For Tiny, en-GB then
// ja gives en, ja with no second en, while fr-FR then de matches nothing and leaves en alone. For
// Legacy, ja-JP has to find the folder named Japanese.
TEST_F(BundleTest, PreferredLocalizationsMatchAppleLanguages)
{
    struct Case {
        QString bundle;
        QStringList appleLanguages;
        QStringList expected;
    };
    const Case cases[] = {
        {kTiny, {u"ja-JP"_s, u"en-US"_s}, {u"ja"_s, u"en"_s}},
        {kTiny, {u"ja"_s}, {u"ja"_s, u"en"_s}},
        {kTiny, {u"ja_JP"_s}, {u"ja"_s, u"en"_s}},
        {kTiny, {u"en-GB"_s, u"ja"_s}, {u"en"_s, u"ja"_s}},
        {kTiny, {u"fr-FR"_s, u"de"_s}, {u"en"_s}},
        {kTiny, {}, {u"en"_s}},
        {kLegacy, {u"ja-JP"_s}, {u"Japanese"_s, u"English"_s}},
        {kLegacy, {u"Japanese"_s}, {u"Japanese"_s, u"English"_s}},
        {kLegacy, {u"de"_s}, {u"English"_s}},
    };
    for (const Case& c : cases) {
        preferLanguages(c.appleLanguages);
        // A new Bundle for each case, made after the languages are set, so no case sees
        // localisations chosen for the one before.
        EXPECT_EQ(Bundle(c.bundle).preferredLocalizations(), c.expected) << c.appleLanguages.join(u',').toStdString();
    }
}

// The type may be given apart or as part of the name, and a folder such as Panes is found like a
// file. With fr preferred there is no French folder, so the note comes from en.lproj. An unknown
// type or an empty name finds nothing.
TEST_F(BundleTest, PathForResourceLooksInResourcesThenThePreferredLocalization)
{
    struct Case {
        QStringList appleLanguages;
        QString name;
        QString type;
        QString expected; // relative to Resources, "" for none
    };
    const Case cases[] = {
        {{u"en"_s}, u"Read Me"_s, u"txt"_s, u"Read Me.txt"_s},
        {{u"en"_s}, u"Read Me.txt"_s, u""_s, u"Read Me.txt"_s},
        {{u"en"_s}, u"Panes"_s, u""_s, u"Panes"_s},
        {{u"ja-JP"_s}, u"Localized Note"_s, u"txt"_s, u"ja.lproj/Localized Note.txt"_s},
        {{u"fr"_s}, u"Localized Note"_s, u"txt"_s, u"en.lproj/Localized Note.txt"_s},
        {{u"en"_s}, u"Read Me"_s, u"pdf"_s, u""_s},
        {{u"en"_s}, u""_s, u"txt"_s, u""_s},
    };
    for (const Case& c : cases) {
        preferLanguages(c.appleLanguages);
        const Bundle bundle(kTiny);
        // An empty expectation must stay an empty string; joined to the prefix it would become the
        // Resources folder with a slash.
        const QString expected = c.expected.isEmpty() ? QString() : bundle.resourcePath() + u'/' + c.expected;
        EXPECT_EQ(bundle.pathForResource(c.name, c.type), expected) << c.name.toStdString();
    }
}

TEST_F(BundleTest, PathsForResourcesOfTypeAreSortedByName)
{
    const Bundle bundle(kTiny);
    const QString resources = bundle.resourcePath();
    // Panes/Layout.conf is not in this list: the search stays in the one folder and does not
    // descend.
    EXPECT_EQ(bundle.pathsForResourcesOfType(u"conf"_s),
              (QStringList{resources + u"/a.conf"_s, resources + u"/b.conf"_s}));
    EXPECT_EQ(bundle.pathsForResourcesOfType(u"conf"_s, u"Panes"_s), QStringList{resources + u"/Panes/Layout.conf"_s});
    // Folders count as resources too, here the two localisations.
    EXPECT_EQ(bundle.pathsForResourcesOfType(u"lproj"_s),
              (QStringList{resources + u"/en.lproj"_s, resources + u"/ja.lproj"_s}));
    EXPECT_TRUE(bundle.pathsForResourcesOfType(u"pdf"_s).isEmpty());
    // A subfolder that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(bundle.pathsForResourcesOfType(u"conf"_s, u"Absent"_s).isEmpty());
}

// The lookup goes through the preferred localisations and ends with the key itself. With ja-JP,
// OnlyEnglish is answered from English and "Missing key" comes back unchanged. A null table name
// means Localizable, as the two Greeting cases for en show, and an unknown table also returns the
// key.
TEST_F(BundleTest, LocalizedStringFallsBackToEnglishThenTheKey)
{
    struct Case {
        QString bundle;
        QStringList appleLanguages;
        QString key;
        QString table;
        QString expected;
    };
    const Case cases[] = {
        {kTiny, {u"ja-JP"_s}, u"Greeting"_s, {}, u"こんにちは"_s},
        {kTiny, {u"ja-JP"_s}, u"OnlyEnglish"_s, {}, u"English only"_s},
        {kTiny, {u"ja-JP"_s}, u"NotText"_s, {}, u"NotText"_s},
        {kTiny, {u"ja-JP"_s}, u"Missing key"_s, {}, u"Missing key"_s},
        {kTiny, {u"en"_s}, u"Greeting"_s, {}, u"Hello"_s},
        {kTiny, {u"en"_s}, u"Greeting"_s, u"Localizable"_s, u"Hello"_s},
        {kTiny, {u"ja"_s}, u"Greeting"_s, u"Panes"_s, u"Hello from the panes table"_s},
        {kTiny, {u"en"_s}, u"Greeting"_s, u"NoSuchTable"_s, u"Greeting"_s},
        {kLegacy, {u"ja-JP"_s}, u"Greeting"_s, {}, u"こんにちは (legacy)"_s},
        {kLegacy, {u"en-US"_s}, u"Greeting"_s, {}, u"Hello (legacy)"_s},
    };
    for (const Case& c : cases) {
        preferLanguages(c.appleLanguages);
        EXPECT_EQ(Bundle(c.bundle).localizedString(c.key, c.table), c.expected) << c.key.toStdString();
    }
}

// Four threads share one Bundle and make 50 rounds of two lookups, so whatever the const calls
// load or cache inside it is reached concurrently.
TEST_F(BundleTest, LocalizedStringFromManyThreads)
{
    preferLanguages({u"ja"_s});
    const Bundle bundle(kTiny);
    std::vector<std::thread> threads;
    // Mismatches are counted and judged once after the joins; the counter is atomic because the
    // threads share it.
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                if (bundle.localizedString(u"OnlyEnglish"_s) != u"English only"_s ||
                    bundle.localizedString(u"Greeting"_s, u"Panes"_s) != u"Hello from the panes table"_s)
                    ++wrong;
            }
        });
    }
    // The threads hold references to bundle and wrong, so they have to end before these locals do.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(BundleTest, MainBundleIsTwoLevelsAboveTheExecutableUnlessSet)
{
    // The default has to be checked before setMainBundlePath() is called, as nothing here sets it
    // back afterwards.
    const Bundle& main = Bundle::mainBundle();
    // Canonical, because applicationDirPath() plus "/../.." names the right folder but not in the
    // form a bundle path has.
    EXPECT_EQ(main.bundlePath(), QFileInfo(QCoreApplication::applicationDirPath() + u"/../.."_s).canonicalFilePath());

    Bundle::setMainBundlePath(kTiny);
    EXPECT_EQ(&Bundle::mainBundle(), &main); // references stay valid
    EXPECT_EQ(Bundle::mainBundle().bundleIdentifier(), u"org.fernharbour.test.Tiny"_s);
    // Names the language itself and does not rely on what an earlier test left in the defaults.
    preferLanguages({u"ja"_s});
    EXPECT_EQ(Bundle::mainBundle().localizedString(u"Greeting"_s), u"こんにちは"_s);
}

TEST_F(BundleTest, BuiltSampleBundle)
{
    const std::optional<Bundle> sample = Bundle::bundleWithPath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->bundleIdentifier(), u"org.fernharbour.FernQuill.Sample"_s);
    EXPECT_EQ(sample->infoValue(u"CFBundleName"_s), PlistValue(u"VK FernHarbour for Sample"_s));
    EXPECT_EQ(sample->infoValue(u"QZProductCode"_s), PlistValue(u"SMP01"_s));
    // An empty path is not executable either, so this also requires the Info.plist to name an
    // executable that exists.
    EXPECT_TRUE(QFileInfo(sample->executablePath()).isExecutable()) << sample->executablePath().toStdString();
    EXPECT_EQ(sample->localizedString(u"Exception: %@"_s), u"Exception: %@"_s);
    EXPECT_EQ(sample->localizedString(u"Cancel"_s), u"Cancel"_s);
    EXPECT_EQ(sample->localizedString(u"No such key in the table"_s), u"No such key in the table"_s);
    // The call names no language, yet the file is found inside the localisation folder.
    EXPECT_EQ(sample->pathForResource(u"Localizable"_s, u"strings"_s),
              sample->resourcePath() + u"/en.lproj/Localizable.strings"_s);
}

} // namespace
