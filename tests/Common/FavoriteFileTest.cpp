/*
 * Pins the favorite file format byte for byte and checks what its reader and writer accept. A file
 * holds a version line, a type line, an encoding code line in version 2, an optional comment line,
 * and then key=value pairs separated by two TABs. The writer picks the encoding from the UI
 * language in the shared SystemInfo, so tests whose result depends on the encoding set the
 * language first, while the reader goes by the file itself. The reader is the more lenient side:
 * it takes repeated keys and a last value without separators.
 */
#include "Common/FavoriteFile.h"

#include "Platform/SystemInfo.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

class FavoriteFileTest : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    // Gives an empty array both for an empty file and for one that cannot be opened.
    QByteArray bytesOf(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opening with WriteOnly truncates, so a table of cases can reuse one name. The file is closed
    // when the function returns, so its bytes are on disk before the caller reads the path.
    QString writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile file(pathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    static FavoriteFile favorite(const QString& comment, const PlistDict& options)
    {
        FavoriteFile file;
        file.setComment(comment);
        file.setOptions(options);
        return file;
    }

    // The state of an object that has loaded nothing. The null comment and the absent options set
    // it apart from a file whose comment is empty.
    static void expectInitialState(const FavoriteFile& file)
    {
        EXPECT_EQ(file.version(), -1);
        EXPECT_EQ(file.iotType(), 0);
        EXPECT_EQ(file.encoding(), -1);
        EXPECT_TRUE(file.comment().isNull());
        EXPECT_FALSE(file.options().has_value());
    }

    QTemporaryDir m_dir;
};

// The exact bytes for each system script, and the same favorite read back.
TEST_F(FavoriteFileTest, WritesTheFormatInTheEncodingOfTheSystemScript)
{
    struct Case {
        QString uiLanguage;
        QString comment;
        QString value;
        QByteArray expected;
        int code;
    };
    const Case cases[] = {
        {u"ja"_s, u"abc"_s, u"1"_s, "2\n3\n0\nComment=abc\nQZA=1\t\tQZB=3\t\t", 0},
        {u"ja"_s, u"\u3042"_s, u"\u30c6"_s, "2\n3\n0\nComment=\x82\xa0\nQZA=\x83\x65\t\tQZB=3\t\t", 0},
        {u"zh-Hans"_s, u"\u4e2d"_s, u"1"_s, "2\n3\n4\nComment=\xd6\xd0\nQZA=1\t\tQZB=3\t\t", 4},
        {u"en"_s, u"caf\u00e9"_s, u"\u20ac"_s, "2\n3\n3\nComment=caf\xe9\nQZA=\x80\t\tQZB=3\t\t", 3},
        {u"de"_s, QString(), u"x"_s, "2\n3\n3\nComment=\nQZA=x\t\tQZB=3\t\t", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uiLanguage.toStdString());
        // Has to precede the write, since both the code line and the text bytes follow from it:
        // under en, U+00E9 becomes the single byte E9 with code 3, and under ja, U+3042 becomes 82
        // A0 with code 0.
        Platform::SystemInfo::shared().setUiLanguage(c.uiLanguage);
        const QString path = pathOf(u"f.pfj"_s);
        ASSERT_TRUE(favorite(c.comment, {{u"QZA"_s, c.value}, {u"QZB"_s, 3}}).writeToFile(path));
        EXPECT_EQ(bytesOf(path), c.expected);

        const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(path);
        EXPECT_EQ(read.version(), 2);
        EXPECT_EQ(read.iotType(), 3);
        EXPECT_EQ(read.encoding(), c.code);
        // A null comment is written as a bare "Comment=", so it comes back as empty text.
        EXPECT_EQ(read.comment(), c.comment.isNull() ? u""_s : c.comment);
        // QZB went in as the number 3 and returns as the string "3", because the file stores text
        // without types.
        EXPECT_EQ(read.options(), (PlistDict{{u"QZA"_s, c.value}, {u"QZB"_s, u"3"_s}}));
    }
}

// Each refusal leaves an existing favorite untouched.
TEST_F(FavoriteFileTest, RefusesTextTheFormatOrTheEncodingCannotHold)
{
    struct Case {
        const char* what;
        QString comment;
        PlistDict options;
    };
    // One byte over the limits of 128 for a key and 512 for a value; under en each of these
    // characters takes one byte.
    const QString longKey(129, u'k');
    const QString longValue(513, u'v');
    const Case cases[] = {
        {"key with equals", u""_s, {{u"A=B"_s, u"1"_s}}},
        {"key with TAB", u""_s, {{u"A\tB"_s, u"1"_s}}},
        {"key with LF", u""_s, {{u"A\nB"_s, u"1"_s}}},
        {"key with CR", u""_s, {{u"A\rB"_s, u"1"_s}}},
        {"empty key", u""_s, {{u""_s, u"1"_s}}},
        {"value with TAB", u""_s, {{u"A"_s, u"1\t2"_s}}},
        {"value with line end", u""_s, {{u"A"_s, u"1\r\n2"_s}}},
        {"comment with TAB", u"a\tb"_s, {{u"A"_s, u"1"_s}}},
        {"comment with LF", u"a\nb"_s, {{u"A"_s, u"1"_s}}},
        {"key of 129 bytes", u""_s, {{longKey, u"1"_s}}},
        {"value of 513 bytes", u""_s, {{u"A"_s, longValue}}},
        {"comment of 256 bytes", QString(256, u'c'), {{u"A"_s, u"1"_s}}},
        {"comment code page 1252 cannot hold", u"\u3042"_s, {{u"A"_s, u"1"_s}}},
        {"value code page 1252 cannot hold", u""_s, {{u"A"_s, u"\u4e2d"_s}}},
    };
    // Code page 1252 has no byte for U+3042 or U+4E2D, which the last two cases rely on.
    Platform::SystemInfo::shared().setUiLanguage(u"en"_s);
    const QString path = pathOf(u"kept.pfj"_s);
    ASSERT_TRUE(favorite(u"old"_s, {{u"A"_s, u"1"_s}}).writeToFile(path));
    const QByteArray before = bytesOf(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(favorite(c.comment, c.options).writeToFile(path));
        EXPECT_EQ(bytesOf(path), before);
    }
}

// The reader refuses a file without options, so the writer never makes one.
TEST_F(FavoriteFileTest, RefusesToSaveAnEmptyOptionSet)
{
    const QString path = pathOf(u"empty.pfj"_s);
    EXPECT_FALSE(favorite(u"c"_s, {}).writeToFile(path));
    // Options that were never set are refused just like the empty dictionary above.
    FavoriteFile unset;
    unset.setComment(u"c"_s);
    EXPECT_FALSE(unset.writeToFile(path));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A link planted where the favorite goes is refused, never written through.
TEST_F(FavoriteFileTest, RefusesToWriteThroughALinkAtItsPath)
{
    const QString victim = writeBytes(u"victim"_s, "precious");
    const QString path = pathOf(u"planted.pfj"_s);
    ASSERT_TRUE(QFile::link(victim, path));
    EXPECT_FALSE(favorite(u"c"_s, {{u"A"_s, u"1"_s}}).writeToFile(path));
    EXPECT_EQ(bytesOf(victim), "precious");
    // Replacing the link with a new file would also leave the target intact, so the link itself is
    // checked too.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

TEST_F(FavoriteFileTest, AcceptsTextAtTheByteLimits)
{
    // Two-byte characters show that the limits count encoded bytes and not characters.
    Platform::SystemInfo::shared().setUiLanguage(u"ja"_s);
    const QString key(128, u'k');
    const QString value = QString(256, u'\u3042'); // 512 bytes in code page 932
    // 127 characters of two bytes plus one of a single byte make 255 bytes, the longest comment
    // accepted; 256 is refused above.
    const QString comment = QString(127, u'\u3042') + u'c';
    const QString path = pathOf(u"limits.pfj"_s);
    ASSERT_TRUE(favorite(comment, {{key, value}}).writeToFile(path));
    const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(path);
    EXPECT_EQ(read.comment(), comment);
    EXPECT_EQ(read.options(), (PlistDict{{key, value}}));
}

TEST_F(FavoriteFileTest, ReadsFilesOfOtherWriters)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString comment;
        PlistDict options;
    };
    // The UI language is not set here, since the encoding comes from the file: A4 A2 under code 2
    // and 82 A0 in version 1 both read as U+3042.
    const Case cases[] = {
        {"no comment line", "2\n3\n0\nQZA=1\t\tQZB=x\t\t", u""_s, {{u"QZA"_s, u"1"_s}, {u"QZB"_s, u"x"_s}}},
        {"version 1 is Shift-JIS without a code line",
         "1\n3\nComment=\x82\xa0\nQZA=1\t\t",
         u"\u3042"_s,
         {{u"QZA"_s, u"1"_s}}},
        {"code 2 is Japanese EUC",
         "2\n3\n2\nComment=\xa4\xa2\nQZA=\xa4\xa4\t\t",
         u"\u3042"_s,
         {{u"QZA"_s, u"\u3044"_s}}},
        {"later key replaces the earlier", "2\n3\n3\nComment=\nQZA=1\t\tQZA=2\t\t", u""_s, {{u"QZA"_s, u"2"_s}}},
        {"last value without separators", "2\n3\n3\nComment=c\nQZA=1", u"c"_s, {{u"QZA"_s, u"1"_s}}},
        {"empty comment", "2\n3\n3\nComment=\nQZA=1\t\t", u""_s, {{u"QZA"_s, u"1"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(writeBytes(u"r.pfj"_s, c.bytes));
        EXPECT_EQ(read.comment(), c.comment);
        EXPECT_FALSE(read.comment().isNull()) << "an empty comment is empty text, not none";
        EXPECT_EQ(read.options(), c.options);
    }
}

TEST_F(FavoriteFileTest, RefusedFilesKeepTheInitialState)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The two-digit rows make sure the whole line counts: a reader that looked at the first digit
    // alone would take version 12 for version 1.
    const Case cases[] = {
        {"later version", "3\n3\n0\nComment=\nQZA=1\t\t"},
        {"two-digit version", "12\n3\n0\nComment=\nQZA=1\t\t"},
        {"other device type", "2\n2\n0\nComment=\nQZA=1\t\t"},
        {"code of two digits", "2\n3\n10\nComment=\nQZA=1\t\t"},
        {"no option", "2\n3\n0\nComment=abc\n"},
        {"ends in the header", "2\n3\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object for each case, so state left by one load cannot hide a failure in the
        // next.
        FavoriteFile read;
        EXPECT_FALSE(read.initWithContentsOfFile(writeBytes(u"bad.pfj"_s, c.bytes)));
        expectInitialState(read);
    }
    expectInitialState(FavoriteFile::favoriteFileWithContentsOfFile(pathOf(u"missing.pfj"_s)));
    const QByteArray head = "2\n3\n3\nComment=\nQZA=1\t\t";
    // Trailing TABs pad a valid file to exactly kMaxFileBytes, which still loads; one more TAB
    // makes the reader refuse it.
    const QByteArray atCap = head + QByteArray(FavoriteFile::kMaxFileBytes - head.size(), '\t');
    EXPECT_TRUE(FavoriteFile::favoriteFileWithContentsOfFile(writeBytes(u"cap.pfj"_s, atCap)).options().has_value());
    expectInitialState(FavoriteFile::favoriteFileWithContentsOfFile(writeBytes(u"over.pfj"_s, atCap + '\t')));
    const QString fifo = pathOf(u"fifo.pfj"_s);
    // Nothing ever opens the other end, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    expectInitialState(FavoriteFile::favoriteFileWithContentsOfFile(fifo)); // and the open does not block
}

// A value past the reader's limit runs into the separator and the next key: why the writer refuses it.
TEST_F(FavoriteFileTest, LongValueIsCutAfter513Bytes)
{
    const QByteArray value(600, 'v');
    const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(
        writeBytes(u"long.pfj"_s, "2\n3\n3\nComment=\nQZA=" + value + "\t\t"));
    ASSERT_TRUE(read.options().has_value());
    // 513 of the 600 bytes are kept, one more than the 512 the writer allows. What becomes of the
    // other 87 is not checked.
    EXPECT_EQ(read.options()->value(u"QZA"_s).toString(), QString(513, u'v'));
}

TEST_F(FavoriteFileTest, NamesAndPaths)
{
    EXPECT_TRUE(FavoriteFile::hasExtension(u"a.pfj"_s));
    // The extension is matched with regard to case.
    EXPECT_FALSE(FavoriteFile::hasExtension(u"a.PFJ"_s));
    EXPECT_FALSE(FavoriteFile::hasExtension(QString()));
    EXPECT_EQ(FavoriteFile::nameWithPath(u"/x/y/My set.pfj"_s), u"My set"_s);
    EXPECT_EQ(FavoriteFile::pathWithName(u"My set"_s, u"/x"_s), u"/x/My set.pfj"_s);
    EXPECT_EQ(FavoriteFile::nameAppendingClassic(u"A"_s), u"A (Classic)"_s);
    // Names that are refused: separators, dot names, a leading dot, control characters and no name
    // at all. The _s literal carries its length, so the NUL in the middle of a\0b reaches the
    // function.
    for (const QString& name : {u"a/b"_s, u"."_s, u".."_s, u"/"_s, QString(), u"a\0b"_s, u".x"_s, u"a\tb"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(FavoriteFile::pathWithName(name, u"/x"_s).isNull());
    }
    // The name is valid here, so the null directory alone causes the refusal.
    EXPECT_TRUE(FavoriteFile::pathWithName(u"a"_s, QString()).isNull());
}

} // namespace
