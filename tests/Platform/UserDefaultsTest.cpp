#include "Platform/UserDefaults.h"
#include "LogCapture.h"

#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/PropertyList.h"

#include "PrintTo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
using Platform::PlistValue;
using Platform::PropertyList;
using Platform::UserDefaults;

namespace {

const QString kDomain = u"org.fernharbour.test.Defaults"_s;

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString domainFile(const QString& domain = kDomain) const { return m_dir.filePath(domain + u".plist"_s); }
    QString globalFile() const { return m_dir.filePath(u"NSGlobalDomain.plist"_s); }
    std::unique_ptr<UserDefaults> open(const QString& domain = kDomain) const
    {
        return std::make_unique<UserDefaults>(domain, m_dir.path());
    }
    PlistDict stored(const QString& file) const { return PropertyList::readFile(file).value_or(PlistValue()).toDict(); }

    QTemporaryDir m_dir;
};

TEST_F(UserDefaultsTest, LooksUpApplicationThenGlobalThenRegistered)
{
    struct Case {
        const char* name;
        PlistValue registered;
        PlistValue global;
        PlistValue application;
        PlistValue expected;
        bool isStored;
    };
    const PlistValue r(u"registered"_s);
    const PlistValue g(u"global"_s);
    const PlistValue a(u"application"_s);
    const Case cases[] = {
        {"nothing", {}, {}, {}, {}, false},           {"registeredOnly", r, {}, {}, r, false},
        {"globalOverRegistered", r, g, {}, g, false}, {"globalOnly", {}, g, {}, g, false},
        {"applicationOverAll", r, g, a, a, true},     {"applicationOverRegistered", r, {}, a, a, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString key = u"Key"_s + QString::number(n++);
        const auto defaults = open();
        if (!c.registered.isNull())
            defaults->registerDefaults(PlistDict{{key, c.registered}});
        defaults->setGlobalObject(c.global, key);
        defaults->setObject(c.application, key);
        EXPECT_EQ(defaults->objectForKey(key), c.expected) << c.name;
        EXPECT_EQ(defaults->isStored(key), c.isStored) << c.name;
        EXPECT_EQ(defaults->registeredValue(key), c.registered) << c.name;
        EXPECT_EQ(defaults->globalObjectForKey(key), c.global) << c.name;
    }
}

TEST_F(UserDefaultsTest, TypedGettersConvertOrGiveEmpty)
{
    const auto defaults = open();
    defaults->registerDefaults(PlistDict{
        {u"Count"_s, PlistValue(u"12"_s)},
        {u"Flag"_s, PlistValue(u"YES"_s)},
        {u"Ratio"_s, PlistValue(u"0.25"_s)},
        {u"Number"_s, PlistValue(3)},
        {u"List"_s, PlistValue(PlistArray{PlistValue(u"x"_s)})},
        {u"Table"_s, PlistValue(PlistDict{{u"k"_s, PlistValue(1)}})},
    });
    EXPECT_EQ(defaults->integerForKey(u"Count"_s), 12);
    EXPECT_TRUE(defaults->boolForKey(u"Flag"_s));
    EXPECT_DOUBLE_EQ(defaults->doubleForKey(u"Ratio"_s), 0.25);
    EXPECT_EQ(defaults->stringForKey(u"Number"_s), QString()); // a number is not a string
    EXPECT_EQ(defaults->stringForKey(u"Count"_s), u"12"_s);
    EXPECT_EQ(defaults->arrayForKey(u"List"_s), (PlistArray{PlistValue(u"x"_s)}));
    EXPECT_TRUE(defaults->arrayForKey(u"Count"_s).empty());
    EXPECT_EQ(defaults->dictionaryForKey(u"Table"_s).value(u"k"_s), PlistValue(1));
    EXPECT_TRUE(defaults->dictionaryForKey(u"List"_s).isEmpty());
    EXPECT_FALSE(defaults->boolForKey(u"Absent"_s));
    EXPECT_EQ(defaults->integerForKey(u"Absent"_s), 0);
}

TEST_F(UserDefaultsTest, SynchronizeWritesEachDomainToItsFile)
{
    const auto writer = open();
    writer->registerDefaults(PlistDict{{u"OnlyRegistered"_s, PlistValue(1)}});
    writer->setObject(PlistValue(true), u"Flag"_s);
    writer->setObject(PlistValue(qint64(-5)), u"Count"_s);
    writer->setGlobalObject(PlistValue(u"shared"_s), u"Shared"_s);
    ASSERT_TRUE(writer->synchronize());

    EXPECT_EQ(stored(domainFile()), (PlistDict{{u"Flag"_s, PlistValue(true)}, {u"Count"_s, PlistValue(-5)}}));
    EXPECT_EQ(stored(globalFile()), (PlistDict{{u"Shared"_s, PlistValue(u"shared"_s)}}));
    // Written through a temporary file renamed into place: nothing else is left in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"NSGlobalDomain.plist"_s, kDomain + u".plist"_s}));

    const auto reader = open();
    EXPECT_EQ(reader->objectForKey(u"Flag"_s), PlistValue(true));
    EXPECT_EQ(reader->objectForKey(u"Count"_s), PlistValue(-5));
    EXPECT_TRUE(reader->isStored(u"Count"_s));
    EXPECT_FALSE(reader->isStored(u"OnlyRegistered"_s));
    EXPECT_EQ(reader->objectForKey(u"Shared"_s), PlistValue(u"shared"_s));

    // Another application sees the global domain but not this one's.
    const auto other = open(u"org.fernharbour.test.Other"_s);
    EXPECT_EQ(other->objectForKey(u"Shared"_s), PlistValue(u"shared"_s));
    EXPECT_TRUE(other->objectForKey(u"Flag"_s).isNull());
}

TEST_F(UserDefaultsTest, SynchronizeWritesOnlyChangedDomains)
{
    const auto defaults = open();
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());

    defaults->setGlobalObject(PlistValue(1), u"G"_s);
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_FALSE(QFile::exists(domainFile()));
    EXPECT_TRUE(QFile::exists(globalFile()));
}

TEST_F(UserDefaultsTest, SynchronizeMergesWithoutLosingLocalChanges)
{
    const auto first = open();
    const auto second = open();
    first->setObject(PlistValue(u"mine"_s), u"Both"_s);
    second->setObject(PlistValue(u"theirs"_s), u"Both"_s);
    second->setObject(PlistValue(3), u"TheirsOnly"_s);
    second->setObject(PlistValue(4), u"Removed"_s);
    ASSERT_TRUE(second->synchronize());

    first->removeObjectForKey(u"Removed"_s);
    ASSERT_TRUE(first->synchronize());
    EXPECT_EQ(first->objectForKey(u"Both"_s), PlistValue(u"mine"_s));
    EXPECT_EQ(first->objectForKey(u"TheirsOnly"_s), PlistValue(3));
    EXPECT_EQ(stored(domainFile()), (PlistDict{{u"Both"_s, PlistValue(u"mine"_s)}, {u"TheirsOnly"_s, PlistValue(3)}}));

    // A domain without local changes reads what another process wrote.
    ASSERT_TRUE(second->synchronize());
    EXPECT_EQ(second->objectForKey(u"Both"_s), PlistValue(u"mine"_s));
    EXPECT_TRUE(second->objectForKey(u"Removed"_s).isNull());
}

TEST_F(UserDefaultsTest, NilValueRemovesTheKey)
{
    const auto defaults = open();
    defaults->registerDefaults(PlistDict{{u"K"_s, PlistValue(u"registered"_s)}});
    defaults->setObject(PlistValue(u"stored"_s), u"K"_s);
    ASSERT_TRUE(defaults->synchronize());
    defaults->setObject(PlistValue(), u"K"_s);
    EXPECT_FALSE(defaults->isStored(u"K"_s));
    EXPECT_EQ(defaults->objectForKey(u"K"_s), PlistValue(u"registered"_s));
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_FALSE(open()->isStored(u"K"_s));
}

TEST_F(UserDefaultsTest, FailedSynchronizeKeepsChangesForTheNextTry)
{
    const QString blocked = m_dir.filePath(u"blocked"_s);
    ASSERT_TRUE(QFile(blocked).open(QIODevice::WriteOnly)); // a file where the folder should be
    Platform::Alert::setResponder([](const Platform::AlertRequest&) { return Platform::NSAlertFirstButtonReturn; });
    UserDefaults defaults(kDomain, blocked);
    defaults.setObject(PlistValue(1), u"K"_s);
    const Platform::LogCapture log;
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_TRUE(log.contains(u"fail to write"_s));
    EXPECT_TRUE(defaults.isStored(u"K"_s));

    ASSERT_TRUE(QFile::remove(blocked));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(kDomain, blocked).objectForKey(u"K"_s), PlistValue(1));
}

// A value the file cannot hold makes every write of the domain fail; the user is told once, with
// the file's name, and again only after a write succeeded in between.
TEST_F(UserDefaultsTest, AFailedWriteIsToldOnceWithTheFileName)
{
    QStringList alerts;
    Platform::Alert::setResponder([&alerts](const Platform::AlertRequest& request) {
        alerts << request.informativeText;
        return Platform::NSAlertFirstButtonReturn;
    });
    const auto defaults = open();
    defaults->setObject(PlistValue(u"Bad\u0001Name"_s), u"K"_s);
    EXPECT_FALSE(defaults->synchronize());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().contains(domainFile())) << alerts.first().toStdString();
    defaults->setObject(PlistValue(1), u"Other"_s);
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(alerts.size(), 1) << "told once";

    defaults->setObject(PlistValue(u"Good"_s), u"K"_s);
    EXPECT_TRUE(defaults->synchronize());
    defaults->setObject(PlistValue(u"\u0002"_s), u"K"_s);
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(alerts.size(), 2) << "a new failure after a good write is told again";

    // From a worker thread the alert waits for the main thread.
    const auto other = open(u"org.fernharbour.test.Other"_s);
    other->setObject(PlistValue(u"\u0003"_s), u"K"_s);
    std::thread([&other] { EXPECT_FALSE(other->synchronize()); }).join();
    EXPECT_EQ(alerts.size(), 2);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_TRUE(alerts.last().contains(domainFile(u"org.fernharbour.test.Other"_s)));
}

TEST_F(UserDefaultsTest, UnreadableFileIsNotTakenAsEmpty)
{
    QFile file(domainFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();
    const Platform::LogCapture log;
    const auto defaults = open();
    EXPECT_TRUE(log.contains(domainFile()));
    EXPECT_TRUE(defaults->objectForKey(u"K"_s).isNull());
    defaults->setObject(PlistValue(2), u"K"_s);
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(stored(domainFile()), (PlistDict{{u"K"_s, PlistValue(2)}}));
}

// A link planted at the defaults file is neither read nor written through: the write is refused
// and told, and the link's target keeps its bytes.
TEST_F(UserDefaultsTest, ALinkAtTheFileIsRefusedAndItsTargetKeepsItsBytes)
{
    const QString victim = m_dir.filePath(u"victim"_s);
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    ASSERT_TRUE(QFile::link(victim, domainFile()));
    QStringList alerts;
    Platform::Alert::setResponder([&alerts](const Platform::AlertRequest& request) {
        alerts << request.informativeText;
        return Platform::NSAlertFirstButtonReturn;
    });
    const Platform::LogCapture log;
    const auto defaults = open();
    EXPECT_TRUE(log.contains(u"not a regular file"_s)) << log.lines().join(u'\n').toStdString();
    defaults->setObject(PlistValue(1), u"K"_s);
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(QFileInfo(domainFile()).isSymLink());
    QFile read(victim);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "precious");
}

// The folders the defaults live in are this user's alone, whatever the file-creation mask.
TEST_F(UserDefaultsTest, MissingFoldersAreMadePrivate)
{
    const QString config = m_dir.filePath(u"config"_s);
    const mode_t previousMask = ::umask(022);
    UserDefaults defaults(kDomain, config + u"/FernHarbour"_s);
    defaults.setObject(PlistValue(1), u"K"_s);
    const bool written = defaults.synchronize();
    ::umask(previousMask);
    EXPECT_TRUE(written);
    for (const QString& folder : {config, config + u"/FernHarbour"_s}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder.toStdString();
    }
}

TEST_F(UserDefaultsTest, DomainNamesThatAreNoFileNamesAreNeverWritten)
{
    for (const QString& domain : {u""_s, u"../escape"_s, u".hidden"_s}) {
        UserDefaults defaults(domain, m_dir.path());
        defaults.setObject(PlistValue(1), u"K"_s);
        EXPECT_FALSE(defaults.synchronize()) << domain.toStdString();
        EXPECT_EQ(defaults.objectForKey(u"K"_s), PlistValue(1));
    }
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"../escape.plist"_s)));
}

TEST_F(UserDefaultsTest, AppleLanguagesRegisteredFromTheSystemButStoredWins)
{
    const auto defaults = open();
    const PlistValue registered = defaults->registeredValue(u"AppleLanguages"_s);
    ASSERT_TRUE(registered.isArray());
    ASSERT_FALSE(registered.toArray().empty());
    for (const PlistValue& language : registered.toArray())
        EXPECT_TRUE(language.isString());
    const QString systemFirst = QLocale::system().uiLanguages().value(0);
    const QString expectedFirst = systemFirst == u"C"_s ? u"en"_s : systemFirst;
    EXPECT_EQ(registered.toArray().front(), PlistValue(expectedFirst));
    EXPECT_FALSE(defaults->isStored(u"AppleLanguages"_s));

    const PlistArray japanese{PlistValue(u"ja-JP"_s), PlistValue(u"en"_s)};
    defaults->setObject(PlistValue(japanese), u"AppleLanguages"_s);
    EXPECT_EQ(defaults->arrayForKey(u"AppleLanguages"_s), japanese);
    EXPECT_EQ(defaults->registeredValue(u"AppleLanguages"_s), registered);
}

TEST_F(UserDefaultsTest, ReadsAndWritesFromManyThreads)
{
    const auto defaults = open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 200; ++i) {
                defaults->setObject(PlistValue(i), u"T"_s + QString::number(t));
                (void)defaults->integerForKey(u"T0"_s);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(defaults->integerForKey(u"T"_s + QString::number(t)), 199);
}

class StandardUserDefaultsTest : public ::testing::Test {
protected:
};

TEST_F(StandardUserDefaultsTest, DomainIsTheMainBundleIdentifierOrTheApplicationName)
{
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_TEST_FIXTURES "/Tiny.app"));
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(UserDefaults::standardUserDefaults().domain(), u"org.fernharbour.test.Tiny"_s);

    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_TEST_FIXTURES "/Legacy.app")); // no Info.plist
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(UserDefaults::standardUserDefaults().domain(), QCoreApplication::applicationName());
    EXPECT_EQ(&UserDefaults::standardUserDefaults(), &UserDefaults::standardUserDefaults());
}

TEST_F(StandardUserDefaultsTest, LivesInTheConfigFolder)
{
    EXPECT_EQ(UserDefaults::defaultsDirectory(), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/FernHarbour"_s);
    UserDefaults::standardUserDefaults().setObject(PlistValue(1), u"Written"_s);
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    EXPECT_TRUE(QFile::exists(UserDefaults::defaultsDirectory() + u'/' + UserDefaults::standardUserDefaults().domain() +
                              u".plist"_s));
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(UserDefaults::standardUserDefaults().objectForKey(u"Written"_s), PlistValue(1));
    UserDefaults::standardUserDefaults().removeObjectForKey(u"Written"_s);
    EXPECT_TRUE(UserDefaults::standardUserDefaults().synchronize());
}

} // namespace

namespace {

TEST(UserDefaultsFrameTest, KeepsAFrameUnderItsAutosaveNameAndRefusesTextsThatAreNoFrame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Platform::UserDefaults defaults(u"test.frames"_s, dir.path());
    EXPECT_FALSE(defaults.frameForAutosaveName(u"ProgressWindow"_s));
    defaults.setFrameForAutosaveName(QRect(-20, 40, 420, 150), u"ProgressWindow"_s);
    EXPECT_EQ(defaults.stringForKey(u"NSWindow Frame ProgressWindow"_s), u"-20 40 420 150"_s);
    EXPECT_EQ(defaults.frameForAutosaveName(u"ProgressWindow"_s), QRect(-20, 40, 420, 150));

    for (const QString& text : {u"1 2 3"_s, u"1 2 0 4"_s, u"1 2 -3 4"_s, u"a b c d"_s, u"1 2 3 4 5"_s,
                                u"1 2 999999999 4"_s, u"-2147483648 2 3 4"_s, u"1.5 2 3 4"_s}) {
        defaults.setObject(text, u"NSWindow Frame Other"_s);
        EXPECT_FALSE(defaults.frameForAutosaveName(u"Other"_s)) << text.toStdString();
    }
}

} // namespace
