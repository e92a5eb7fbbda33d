/*
 * Checks the printer list file, a text whose first line describes the destination in TAB-separated
 * fields. The work is split in two: readLines decides whether a file may be read at all and gives
 * its lines, and destinationFromLines makes a destination of the first one. The tests write small
 * files into a temporary folder and pass them through one or both steps. Refusals are checked at
 * the step that makes them.
 */
#include "FernQuill/PrinterListFile.h"

#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class PrinterListFileTest : public ::testing::Test {
protected:
    // The QFile goes out of scope on return, which flushes and closes it, so a reader given the
    // path sees all the bytes. A failed open is only recorded; the path is returned all the same.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

// The second path is one character short of the prefix, and the third has the right name but lies
// in another folder.
TEST_F(PrinterListFileTest, RecognisesTheLaunchersPathsByPrefix)
{
    EXPECT_TRUE(PrinterListFile::isPrinterListPath(u"/var/tmp/__QORA_PRINTER_LIST_20260101120000"_s));
    EXPECT_FALSE(PrinterListFile::isPrinterListPath(u"/var/tmp/__QORA_PRINTER_LIS"_s));
    EXPECT_FALSE(PrinterListFile::isPrinterListPath(u"/tmp/__QORA_PRINTER_LIST_1"_s));
}

TEST_F(PrinterListFileTest, FirstLineIsTheDestination)
{
    const QString path = write(u"list"_s, "10.0.0.5:8080\thttp\tSample\t3\t0\tFloor 2\nsecond line\n");
    const std::optional<QStringList> lines = PrinterListFile::readLines(path);
    ASSERT_TRUE(lines);
    // Two lines of text and the empty piece after the final newline make three. Counting from 0,
    // field 0 of the first line is the address, field 2 the printer name and field 5 the display
    // name.
    EXPECT_EQ(lines->size(), 3);
    const std::optional<DestinationInfo> info = PrinterListFile::destinationFromLines(*lines);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->nbpZone(), u"10.0.0.5:8080"_s);
    EXPECT_EQ(info->nbpObject(), u"Sample"_s);
    EXPECT_EQ(info->httpDestinationName(), u"Floor 2"_s);
}

// The display name is the last field on its line, so a carriage return left in place would end up
// in it.
TEST_F(PrinterListFileTest, CrLfLineEndsAreNotPartOfTheDisplayName)
{
    const std::optional<QStringList> lines =
        PrinterListFile::readLines(write(u"list"_s, "10.0.0.5\thttp\tSample\t3\t0\tFloor 2\r\nsecond\r\n"));
    ASSERT_TRUE(lines);
    const std::optional<DestinationInfo> info = PrinterListFile::destinationFromLines(*lines);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->httpDestinationName(), u"Floor 2"_s);
}

TEST_F(PrinterListFileTest, NoServerAddressOrARefusedNameIsNoDestination)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // These files are all readable, so the refusal has to come from the second step. An empty
    // first line is not skipped in favour of the address on the next. The bytes e2 80 a8 are
    // U+2028 in UTF-8; the literal is split after them because the digit 2 would otherwise be read
    // as part of the hex escape.
    const Case cases[] = {
        {"empty file", ""},
        {"empty first line", "\n10.0.0.5\thttp\tSample\t3\t0\n"},
        {"no fields", "\t\t\t\t\n"},
        {"a control character in the printer name", "10.0.0.5\thttp\tBad\x01Name\t3\t0\tFloor 2\n"},
        {"a line separator in the display name", "10.0.0.5\thttp\tSample\t3\t0\tFloor\xe2\x80\xa8"
                                                 "2\n"},
    };
    for (const Case& c : cases) {
        const std::optional<QStringList> lines =
            PrinterListFile::readLines(write(QString::fromLatin1(c.name), c.bytes));
        ASSERT_TRUE(lines) << c.name;
        EXPECT_FALSE(PrinterListFile::destinationFromLines(*lines)) << c.name;
    }
    EXPECT_FALSE(PrinterListFile::destinationFromLines({}));
}

// The link's target is a well-formed list, so it is the link itself that is refused. The last two
// files fix the size limit: kMaxBytes + 1 bytes give nothing, exactly kMaxBytes are still read.
TEST_F(PrinterListFileTest, UntrustedOrUnreadableFilesGiveNoLines)
{
    const QString target = write(u"target"_s, "10.0.0.5\thttp\tSample\t3\t0\n");
    const QString link = m_dir.filePath(u"link"_s);
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(PrinterListFile::readLines(link)) << "a link is not followed";
    EXPECT_FALSE(PrinterListFile::readLines(m_dir.path())) << "a folder";
    EXPECT_FALSE(PrinterListFile::readLines(m_dir.filePath(u"missing"_s)));
    EXPECT_FALSE(PrinterListFile::readLines(write(u"latin1"_s, "caf\xe9\thttp\n"))) << "not UTF-8";
    EXPECT_FALSE(PrinterListFile::readLines(write(u"large"_s, QByteArray(PrinterListFile::kMaxBytes + 1, 'a'))));
    EXPECT_TRUE(PrinterListFile::readLines(write(u"limit"_s, QByteArray(PrinterListFile::kMaxBytes, 'a'))));
}

TEST_F(PrinterListFileTest, FileOfAnotherUserIsNotTrusted)
{
    // Only root may give a file away, so an ordinary run skips the test. Root could also read the
    // file whatever its permissions, which leaves the owner as the reason for the refusal.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QString path = write(u"foreign"_s, "10.0.0.5\thttp\tSample\t3\t0\n");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_FALSE(PrinterListFile::readLines(path));
}

} // namespace
