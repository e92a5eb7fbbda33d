// Next's hand-over without a window: the printer-list file's name, bytes and mode, and the
// "open" script, as the printing application reads them.
#include "FernSpindle/HandOver.h"

#include "LogCapture.h"
#include "ManualClock.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QDateTime localTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime);
}

DestinationInfo destination()
{
    std::optional<DestinationInfo> info =
        DestinationInfo::destinationInfoWithString(u"10.0.0.5:8080\thttp\tBSample\t3\t0\tFloor 2"_s);
    info->setNbpProduct(u"00001"_s);
    return *info;
}

// A list file of the test's own moment, removed afterwards with whatever stood at its name.
class ListFile {
public:
    explicit ListFile(const QDateTime& time) : m_path(HandOver::listFilePath(time)) { QFile::remove(m_path); }
    ~ListFile() { QFile::remove(m_path); }
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    const QString& path() const { return m_path; }
    QByteArray bytes() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_path;
};

TEST(HandOverTest, TheListFileIsNamedForTheLocalTimeWithTheTenthsCut)
{
    const struct {
        const char* name;
        QDateTime time;
        QString stamp;
    } cases[] = {
        {"tenths cut, not rounded", localTime(2024, 3, 5, 14, 7, 9, 420), u"202403051407094"_s},
        {"the last tenth stays in its second", localTime(2024, 12, 31, 23, 59, 59, 999), u"202412312359599"_s},
        {"a whole second", localTime(2025, 1, 2, 3, 4, 5, 0), u"202501020304050"_s},
        {"under a tenth", localTime(2025, 1, 2, 3, 4, 5, 99), u"202501020304050"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandOver::listFilePath(c.time), u"/var/tmp/__QORA_PRINTER_LIST__"_s + c.stamp);
    }
}

TEST(HandOverTest, TheListFileHoldsTheTextFormAloneForTheUserOnly)
{
    const ListFile file(localTime(2026, 2, 3, 4, 5, 6, 710));
    const DestinationInfo info = destination();
    ASSERT_TRUE(HandOver::writeListFile(file.path(), HandOver::listFileContents(&info)));
    EXPECT_EQ(file.bytes(), "10.0.0.5:8080\thttp\tBSample\t3\t0\tFloor 2") << "no product code, no line end";
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(file.path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(HandOverTest, NoDestinationWritesAnEmptyFile)
{
    const ListFile file(localTime(2026, 2, 3, 4, 5, 7, 120));
    EXPECT_TRUE(HandOver::listFileContents(nullptr).isEmpty());
    ASSERT_TRUE(HandOver::writeListFile(file.path(), HandOver::listFileContents(nullptr)));
    EXPECT_TRUE(QFile::exists(file.path()));
    EXPECT_TRUE(file.bytes().isEmpty());
}

TEST(HandOverTest, ASecondWriteInTheSameTenthReplacesTheFirst)
{
    const ListFile file(localTime(2026, 2, 3, 4, 5, 8, 300));
    const DestinationInfo info = destination();
    ASSERT_TRUE(HandOver::writeListFile(file.path(), HandOver::listFileContents(&info)));
    ASSERT_TRUE(HandOver::writeListFile(file.path(), HandOver::listFileContents(nullptr)));
    EXPECT_TRUE(file.bytes().isEmpty());
}

TEST(HandOverTest, ALinkAtTheNameIsRefusedAndStopsTheHandOver)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target"_s);
    {
        QFile other(target);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
    }
    Platform::ManualClock clock(localTime(2026, 2, 3, 4, 5, 9, 550));
    Platform::Clock::setShared(&clock);
    const ListFile file(clock.now());
    ASSERT_TRUE(QFile::link(target, file.path()));
    Platform::LogCapture log;
    const DestinationInfo info = destination();
    const HandOver::Outcome outcome = HandOver::run(dir.filePath(u"Nowhere.app"_s), &info, {});
    EXPECT_EQ(outcome.result, HandOver::Result::NotWritten);
    EXPECT_EQ(outcome.listFilePath, file.path());
    EXPECT_TRUE(log.contains(u"writeToFile: 0"_s)) << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(log.contains(u"scriptTempleString"_s)) << "nothing is opened";
    QFile other(target);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "someone else's");
    EXPECT_TRUE(QFileInfo(file.path()).isSymLink());
}

TEST(HandOverTest, TheScriptNamesTheListFileFirstAndEveryPathAsALiteral)
{
    const QString list = u"/var/tmp/__QORA_PRINTER_LIST__202403051407094"_s;
    const struct {
        const char* name;
        QString application;
        QStringList documents;
        QString script;
    } cases[] = {
        {"no documents",
         u"/B/VK FernHarbour for Sample.app"_s,
         {},
         u"tell application \"/B/VK FernHarbour for Sample.app\"\n"
         u"open { POSIX file \"/var/tmp/__QORA_PRINTER_LIST__202403051407094\"}\n"
         u"end tell\n"_s},
        {"two documents in list order, quote and backslash escaped",
         u"/B/A \"q\".app"_s,
         {u"/A/x \"1\".pdf"_s, u"/B/back\\slash.ps"_s},
         u"tell application \"/B/A \\\"q\\\".app\"\n"
         u"open { POSIX file \"/var/tmp/__QORA_PRINTER_LIST__202403051407094\","
         u"POSIX file \"/A/x \\\"1\\\".pdf\",POSIX file \"/B/back\\\\slash.ps\"}\n"
         u"end tell\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandOver::openScript(c.application, list, c.documents), c.script);
    }
}

TEST(HandOverTest, FoldersAndNamesThatAreNotTextAreLeftOut)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(u"a.pdf"_s);
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* name;
        QString path;
        bool taken;
        QString logged;
    } cases[] = {
        {"a document", document, true, {}},
        {"a missing path is the application's to refuse", dir.filePath(u"gone.pdf"_s), true, {}},
        {"a folder", dir.path(), false, u"This File is not File("_s + dir.path() + u")"_s},
        {"bytes that are not UTF-8", dir.filePath(u"bad\uFFFDname.pdf"_s), false, u"its name is not UTF-8 text"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::LogCapture log;
        EXPECT_EQ(HandOver::isDocumentToTake(c.path), c.taken);
        if (c.logged.isEmpty())
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
        else
            EXPECT_TRUE(log.contains(c.logged)) << log.lines().join(u'\n').toStdString();
    }
}

TEST(HandOverTest, AnApplicationThatIsNotThereFailsTheScriptAfterTheFileIsWritten)
{
    QTemporaryDir dir;
    Platform::ManualClock clock(localTime(2026, 2, 3, 4, 5, 10, 880));
    Platform::Clock::setShared(&clock);
    const ListFile file(clock.now());
    const HandOver::Outcome outcome = HandOver::run(dir.filePath(u"Nowhere.app"_s), nullptr, {});
    EXPECT_EQ(outcome.result, HandOver::Result::ScriptFailed);
    EXPECT_FALSE(outcome.errorMessage.isEmpty());
    EXPECT_TRUE(QFile::exists(file.path())) << "the written file remains";
}

} // namespace
