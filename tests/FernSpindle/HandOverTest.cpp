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

// Qt::LocalTime ties the value to the machine's own zone. The file name carries local digits, so
// the expected stamps hold wherever the test runs, although the moment they stand for differs.
QDateTime localTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime);
}

DestinationInfo destination()
{
    std::optional<DestinationInfo> info =
        DestinationInfo::destinationInfoWithString(u"10.0.0.5:8080\thttp\tBSample\t3\t0\tFloor 2"_s);
    // Set after parsing because the text form has no place for it. It gives the contents test a
    // value that must not turn up in the file.
    info->setNbpProduct(u"00001"_s);
    return *info;
}

// A file that can't be opened and an empty file both give an empty array, so tests that expect no
// bytes also check that the file exists. Opening follows a link.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The list files of the test's own moment and the tenths after it, removed before and afterwards
// with whatever stood at their names.
class ListFiles {
public:
    // The paths lie 100 ms apart from the given moment: a time at 300 ms with a count of 2 gives
    // the names ending in 3 and 4.
    explicit ListFiles(const QDateTime& time, int count = 1)
    {
        for (int tenth = 0; tenth < count; ++tenth)
            m_paths << HandOver::listFilePath(time.addMSecs(100 * tenth));
        // The names are fixed ones under /var/tmp, so a file left by an aborted run would count as
        // a taken name and push the hand-over on to the next tenth.
        removeAll();
    }
    // Runs also when a failed ASSERT returns from the test early.
    ~ListFiles() { removeAll(); }
    // A copy going out of scope would remove the files while the original still stands for them.
    ListFiles(const ListFiles&) = delete;
    ListFiles& operator=(const ListFiles&) = delete;
    // The index counts from the moment given to the constructor and isn't the digit in the name.
    const QString& path(int tenth = 0) const { return m_paths.at(tenth); }
    QByteArray bytes(int tenth = 0) const { return bytesOf(path(tenth)); }

private:
    void removeAll()
    {
        // Removing a link takes away the link and leaves its target. The result is ignored, since
        // usually no file is there.
        for (const QString& path : m_paths)
            QFile::remove(path);
    }

    QStringList m_paths;
};

TEST(HandOverTest, TheListFileIsNamedForTheLocalTimeWithTheTenthsCut)
{
    // The last digit is the milliseconds divided by 100 without the remainder: 420 gives 4, 99
    // gives 0 and 999 gives 9. Rounding 999 up would carry the second case into the next year.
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
    // The tests that write files use seconds 6 to 11 of the same minute, one each, so their fixed
    // names don't meet when the tests run side by side.
    const QDateTime time = localTime(2026, 2, 3, 4, 5, 6, 710);
    const ListFiles file(time);
    const DestinationInfo info = destination();
    // The returned path is the one really written. Its being the first name shows that no other
    // name had to be tried.
    ASSERT_EQ(HandOver::writeListFile(time, HandOver::listFileContents(&info)), file.path());
    EXPECT_EQ(file.bytes(), "10.0.0.5:8080\thttp\tBSample\t3\t0\tFloor 2") << "no product code, no line end";
    struct stat st {};
    // lstat doesn't follow links, so a link standing at the name would fail the regular-file check
    // even if its target were a regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(file.path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask keeps the set-id and sticky bits as well as the permissions, so the mode must be
    // exactly read and write for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(HandOverTest, NoDestinationWritesAnEmptyFile)
{
    const QDateTime time = localTime(2026, 2, 3, 4, 5, 7, 120);
    const ListFiles file(time);
    EXPECT_TRUE(HandOver::listFileContents(nullptr).isEmpty());
    ASSERT_EQ(HandOver::writeListFile(time, HandOver::listFileContents(nullptr)), file.path());
    // Needed beside the check for no bytes, which a missing file would pass too.
    EXPECT_TRUE(QFile::exists(file.path()));
    EXPECT_TRUE(file.bytes().isEmpty());
}

// Two launchers, or two products' hand-overs, within one tenth of a second: each application
// reads the destination it was given.
TEST(HandOverTest, TwoHandOversOfOneTenthEachGetAFileOfTheirOwn)
{
    const QDateTime time = localTime(2026, 2, 3, 4, 5, 8, 300);
    const ListFiles files(time, 2);
    const DestinationInfo info = destination();
    Platform::LogCapture log;
    ASSERT_EQ(HandOver::writeListFile(time, HandOver::listFileContents(&info)), files.path(0));
    // 50 ms later is 350 ms, which is still tenth 3. That name is taken by the first file, so the
    // second goes to tenth 4. Its empty contents would show at once if they had replaced the first
    // file's.
    ASSERT_EQ(HandOver::writeListFile(time.addMSecs(50), HandOver::listFileContents(nullptr)), files.path(1));
    EXPECT_EQ(files.bytes(0), HandOver::listFileContents(&info)) << "the first file stays as it was written";
    EXPECT_TRUE(QFile::exists(files.path(1)));
    EXPECT_TRUE(files.bytes(1).isEmpty());
    // The name that was passed over is reported in the log.
    EXPECT_TRUE(log.contains(u"## "_s + files.path(0) + u": "_s)) << log.lines().join(u'\n').toStdString();
}

TEST(HandOverTest, ALinkAtTheNameIsPassedOverAndItsTargetLeftAlone)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target"_s);
    {
        // The scope closes the file, so its bytes are on disk before the hand-over runs and before
        // they are compared.
        QFile other(target);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
    }
    // The hand-over takes its moment from the shared clock, and the expected names below are
    // worked out from the same clock.
    Platform::ManualClock clock(localTime(2026, 2, 3, 4, 5, 9, 550));
    Platform::Clock::setShared(&clock);
    const ListFiles files(clock.now(), 2);
    ASSERT_TRUE(QFile::link(target, files.path(0)));
    const DestinationInfo info = destination();
    // The application path names nothing, so no real application is opened. ScriptFailed can then
    // be reached only once the list file has been written.
    const HandOver::Outcome outcome = HandOver::run(dir.filePath(u"Nowhere.app"_s), &info, {});
    EXPECT_EQ(outcome.result, HandOver::Result::ScriptFailed) << "the file was written; the application is not there";
    EXPECT_EQ(outcome.listFilePath, files.path(1));
    EXPECT_EQ(files.bytes(1), HandOver::listFileContents(&info));
    EXPECT_EQ(bytesOf(target), "someone else's");
    // The link itself is also still in place: it was neither replaced by a file nor removed.
    EXPECT_TRUE(QFileInfo(files.path(0)).isSymLink());
}

TEST(HandOverTest, EveryNameTakenStopsTheHandOverBeforeAnythingIsOpened)
{
    Platform::ManualClock clock(localTime(2026, 2, 3, 4, 5, 11, 0));
    Platform::Clock::setShared(&clock);
    // One name more than the hand-over tries. The extra one is not planted, so that a try past the
    // limit would leave a file there.
    const ListFiles files(clock.now(), HandOver::kListFileNames + 1);
    for (int tenth = 0; tenth < HandOver::kListFileNames; ++tenth) {
        QFile planted(files.path(tenth));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("planted");
    }
    Platform::LogCapture log;
    const DestinationInfo info = destination();
    // The application is absent too, so going on to the script would give ScriptFailed instead of
    // NotWritten.
    const HandOver::Outcome outcome = HandOver::run(u"/nowhere/Nowhere.app"_s, &info, {});
    EXPECT_EQ(outcome.result, HandOver::Result::NotWritten);
    // On failure the outcome carries the first name, not the last one tried.
    EXPECT_EQ(outcome.listFilePath, files.path(0)) << "the moment's name";
    EXPECT_TRUE(log.contains(u"writeToFile: 0"_s)) << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(log.contains(u"scriptTempleString"_s)) << "nothing is opened";
    for (int tenth = 0; tenth < HandOver::kListFileNames; ++tenth)
        EXPECT_EQ(files.bytes(tenth), "planted") << tenth;
    EXPECT_FALSE(QFile::exists(files.path(HandOver::kListFileNames))) << "no name past the last is tried";
}

TEST(HandOverTest, TheScriptNamesTheListFileFirstAndEveryPathAsALiteral)
{
    // The script is built from its arguments alone, so no file needs to stand at this path.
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
        // Quotes and backslashes inside a path get a backslash before them, or they would end or
        // alter the AppleScript literal: x "1".pdf becomes x \"1\".pdf, and back\slash.ps gets two
        // backslashes. Entries are joined by a comma without a space.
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
    // Only a folder and a name with U+FFFD are refused. That character is what decoding leaves in
    // place of invalid bytes, so the name alone decides and the file needn't exist.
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
        // A fresh capture for each case keeps a line logged by an earlier one from counting.
        Platform::LogCapture log;
        EXPECT_EQ(HandOver::isDocumentToTake(c.path), c.taken);
        // An empty expectation means that nothing at all may be logged; a search for an empty
        // string would match any line.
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
    const ListFiles file(clock.now());
    // No destination is given, so the file left behind is an empty one. A failed script doesn't
    // remove it; ListFiles does that at the end.
    const HandOver::Outcome outcome = HandOver::run(dir.filePath(u"Nowhere.app"_s), nullptr, {});
    EXPECT_EQ(outcome.result, HandOver::Result::ScriptFailed);
    EXPECT_FALSE(outcome.errorMessage.isEmpty());
    EXPECT_TRUE(QFile::exists(file.path())) << "the written file remains";
}

} // namespace
