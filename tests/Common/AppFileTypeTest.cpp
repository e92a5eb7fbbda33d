/*
 * Checks how AppFileType tells a file's kind from its first bytes and turns kind numbers into
 * display names. The first fixture loads the list from the sample bundle, writes each probe to a
 * new file and compares the number that comes back, where 0 stands for nothing detected. The
 * second builds a bundle of its own, so addType must write the resources before load reads them.
 */
#include "Common/AppFileType.h"

#include "Common/AppUtil.h"
#include "Platform/Bundle.h"
#include "Platform/PropertyList.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;

namespace {

// The numbers of the sample product's file-type resources.
enum Kind { None = 0, PDF = 1, PS = 2, EPS = 3, TIFF = 4, JPEG = 5, PNG = 6, BMP = 7, SunRaster = 8, XWD = 9 };

// Takes ints so that byte values above 127, such as 255, can stand in a braced list.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Zero-filled except for four 32-bit fields. The last one ends at byte 40, so size must be at
// least 40.
QByteArray xwdHeader(qsizetype size, bool littleEndianVersion = false)
{
    QByteArray header(size, '\0');
    qToBigEndian<quint32>(101, header.data());
    if (littleEndianVersion)
        qToLittleEndian<quint32>(7, header.data() + 4);
    else
        qToBigEndian<quint32>(7, header.data() + 4);
    qToBigEndian<quint32>(1, header.data() + 28);
    qToBigEndian<quint32>(1, header.data() + 36);
    return header;
}

class AppFileTypeTest : public ::testing::Test {
protected:
    // The bundle is set before loading because the expected numbers in Kind are those of the
    // sample product.
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        m_types.loadFileTypePlugIns();
    }

    QString fileWith(const QByteArray& content)
    {
        // The counter gives each call a new name, and the QFile closes on return, so the content
        // is written out before a caller opens the path.
        QFile file(m_dir.filePath(u"doc%1"_s.arg(++m_count)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    AppFileType m_types;
    QTemporaryDir m_dir;
    int m_count = 0;
};

// Each kind at its exact minimum length and one byte short of it.
TEST_F(AppFileTypeTest, DetectsEachKindFromItsMinimumLength)
{
    struct Case {
        const char* what;
        QByteArray head;
        int expected;
    };
    // Pairs pin the length limits: "%PDF-1.4" is 8 bytes and gives None, one line end more makes 9
    // and gives PDF. The two malformed PDF heads are 10 bytes long, so their None comes from the
    // version text and not from the length.
    const Case cases[] = {
        {"JFIF JPEG", bytes({255, 216, 255, 224, 0, 16, 'J', 'F'}), JPEG},
        {"Exif JPEG", bytes({255, 216, 255, 225, 0}), JPEG},
        {"end-of-image then APP0", bytes({255, 217, 255, 224, 0}), JPEG},
        {"JPEG of four bytes", bytes({255, 216, 255, 224}), None},
        {"Sun raster", bytes({89, 166, 106, 149, 0}), SunRaster},
        {"Sun raster of four bytes", bytes({89, 166, 106, 149}), None},
        {"TIFF big-endian", bytes({'M', 'M', 0, 42, 0}), TIFF},
        {"TIFF little-endian", bytes({'I', 'I', 42, 0, 8}), TIFF},
        {"TIFF of four bytes", bytes({'I', 'I', 42, 0}), None},
        {"BMP", "BM", BMP},
        {"single B", "B", None},
        {"PNG", bytes({137, 80, 78, 71}), PNG},
        {"PNG of three bytes", bytes({137, 80, 78}), None},
        {"PDF 1.4", "%PDF-1.4", None},
        {"PDF 1.4 and a line end", "%PDF-1.4\n", PDF},
        {"PDF without minor version", "%PDF-1\n\n\n\n", None},
        {"PDF without digits after the point", "%PDF-1.x\n\n", None},
        {"PostScript 3.0", "%!PS-Adobe-3.0\n", PS},
        {"PostScript of 14 bytes", "%!PS-Adobe-3.0", None},
        {"EPS 3.0", "%!PS-Adobe-3.0 EPSF-3.0\n", EPS},
        {"EPS marker without version", "%!PS-Adobe-3.0 EPSF-\n", PS},
        {"DOS EPS", bytes({197, 208, 211, 198}), EPS},
        {"DOS EPS of three bytes", bytes({197, 208, 211}), None},
        {"XWD of 101 bytes", xwdHeader(101), XWD},
        {"XWD with a little-endian version", xwdHeader(101, true), XWD},
        {"XWD of 100 bytes", xwdHeader(100), None},
        {"text", "hello world", None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_types.fileTypeFromPath(fileWith(c.head)), c.expected);
    }
}

TEST_F(AppFileTypeTest, FailuresAnswerZero)
{
    EXPECT_EQ(m_types.fileTypeFromPath(m_dir.filePath(u"missing"_s)), 0);
    EXPECT_EQ(m_types.fileTypeFromPath(fileWith({})), 0);
    EXPECT_EQ(AppFileType().fileTypeFromPath(fileWith("%PDF-1.4\n")), 0) << "no list loaded";
    EXPECT_EQ(m_types.fileTypeFromPath(m_dir.path()), 0) << "a folder";
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the test.
    const QString fifo = m_dir.filePath(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(m_types.fileTypeFromPath(fifo), 0) << "a FIFO is not opened, so nothing blocks";
}

TEST_F(AppFileTypeTest, ReadsOnlyTheHeadOfALargeFile)
{
    QByteArray pdf = "%PDF-1.7\n";
    pdf.append(QByteArray(4 * 1024 * 1024, 'x'));
    EXPECT_EQ(m_types.fileTypeFromPath(fileWith(pdf)), PDF);
}

TEST_F(AppFileTypeTest, DisplayNames)
{
    EXPECT_EQ(m_types.stringFromFileType(PDF), u"PDF"_s);
    EXPECT_EQ(m_types.stringFromFileType(XWD), u"XWD"_s);
    // Neither 0 nor 42 has an entry. The fallback is compared through BSLocalizedString, so the
    // test does not depend on the language in use.
    EXPECT_EQ(m_types.stringFromFileType(0), BSLocalizedString(u"Unknown"_s));
    EXPECT_EQ(m_types.stringFromFileType(42), BSLocalizedString(u"Unknown"_s));
}

// A bundle of our own whose file-type resources are taken in file-name order.
class AppFileTypeBundleTest : public ::testing::Test {
protected:
    // mkpath also succeeds on an existing folder, so one test can add several types.
    void addType(const QString& fileName, const PlistDict& info)
    {
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"X.app/Contents/Resources"_s)));
        ASSERT_TRUE(Platform::PropertyList::writeFile(m_dir.filePath(u"X.app/Contents/Resources/"_s + fileName),
                                                      PlistDict{{u"FileTypeInfo"_s, info}}));
    }

    AppFileType load()
    {
        AppFileType types;
        types.loadFileTypePlugIns(Platform::Bundle(m_dir.filePath(u"X.app"_s)));
        return types;
    }

    QTemporaryDir m_dir;
};

TEST_F(AppFileTypeBundleTest, EntryWithoutNumberEndsTheWalk)
{
    // The first file in name order has no FileType number. The second is complete and would match
    // the PDF, yet neither detection nor the name lookup for 1 may find it.
    addType(u"FileType_1.plist"_s, {{u"FileTypeString"_s, u"JPEG"_s}});
    addType(u"FileType_2.plist"_s, {{u"FileType"_s, 1}, {u"FileTypeString"_s, u"PDF"_s}});
    QFile pdf(m_dir.filePath(u"d.pdf"_s));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    const AppFileType types = load();
    EXPECT_EQ(types.fileTypeFromPath(pdf.fileName()), 0);
    EXPECT_EQ(types.stringFromFileType(1), BSLocalizedString(u"Unknown"_s));
}

TEST_F(AppFileTypeBundleTest, FirstMatchInFileNameOrderWinsAndUnknownNamesDetectNothing)
{
    // Written as b, a, 0 but taken as 0, a, b: number 7 detects nothing because of its name, then
    // 1 matches before 2 gets a turn. Other.plist lacks the FileType_ prefix, so 9 stays unknown.
    addType(u"FileType_b.plist"_s, {{u"FileType"_s, 2}, {u"FileTypeString"_s, u"PDF"_s}});
    addType(u"FileType_a.plist"_s, {{u"FileType"_s, 1}, {u"FileTypeString"_s, u"PDF"_s}});
    addType(u"FileType_0.plist"_s, {{u"FileType"_s, 7}, {u"FileTypeString"_s, u"Anything"_s}});
    addType(u"Other.plist"_s, {{u"FileType"_s, 9}, {u"FileTypeString"_s, u"PDF"_s}});
    QFile pdf(m_dir.filePath(u"d.pdf"_s));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    const AppFileType types = load();
    EXPECT_EQ(types.fileTypeFromPath(pdf.fileName()), 1);
    EXPECT_EQ(types.stringFromFileType(7), u"Anything"_s);
    EXPECT_EQ(types.stringFromFileType(9), BSLocalizedString(u"Unknown"_s));
}

} // namespace
