/*
 * Checks the free string helpers with tables of input and expected output: escaping for scripts
 * and URLs, reading property lists, byte lengths, file names, classic paths and size texts. Most
 * helpers depend on their arguments alone. The byte length also follows the shared system
 * language, which its test sets and resets, and the classic path looks at the disk, so those tests
 * create real folders first.
 */
#include "Common/StringExtensions.h"
#include "Platform/ScriptParser.h"

#include "GermanLocale.h"
#include "Platform/SystemInfo.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace Qt::StringLiterals;
using Platform::StringEncoding;

namespace {

TEST(StringExtensions, EscapeForAppleScriptLiteral)
{
    // In the first case the yen sign is treated as a backslash: quote, backslash and yen sign
    // become an escaped quote and two escaped backslashes.
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {u"\"\\\u00A5"_s, u"\\\"\\\\\\\\"_s},
        {u"plain text"_s, u"plain text"_s},
        {u"say \"hi\""_s, u"say \\\"hi\\\""_s},
        {u"C:\\dir\\"_s, u"C:\\\\dir\\\\"_s},
        // Nothing is escaped twice.
        {u"\\\""_s, u"\\\\\\\""_s},
        {u""_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escape(c.text), c.escaped) << c.text.toStdString();
}

TEST(StringExtensions, UrlEncodedString)
{
    // Letters, digits and "-._~" stay; other characters are escaped byte by byte in the given
    // encoding, so U+65E5 takes three escapes in UTF-8 and two in Shift JIS. "%3F" is the question
    // mark that replaces the missing character.
    const struct {
        QString text;
        StringEncoding encoding;
        QString encoded;
    } cases[] = {
        {u" "_s, StringEncoding::UTF8, u"%20"_s},
        {u"&"_s, StringEncoding::UTF8, u"%26"_s},
        {u"="_s, StringEncoding::UTF8, u"%3D"_s},
        {u"~"_s, StringEncoding::UTF8, u"~"_s},
        {u"AZaz09-._~"_s, StringEncoding::UTF8, u"AZaz09-._~"_s},
        {u":/?#[]@!$&'()*+,;="_s, StringEncoding::UTF8, u"%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"_s},
        {u"\u65E5"_s, StringEncoding::UTF8, u"%E6%97%A5"_s},
        {u"\u65E5"_s, StringEncoding::ShiftJIS, u"%93%FA"_s},
        // A character the encoding cannot hold is sent as its substitute.
        {u"a\u00E9"_s, StringEncoding::ShiftJIS, u"a%3F"_s},
        {u""_s, StringEncoding::UTF8, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlEncodedString(c.text, c.encoding), c.encoded) << c.text.toStdString();
}

TEST(StringExtensions, UrlDecodedString)
{
    // Decoding is all or nothing: in "%zz%20" the valid "%20" stays encoded too. A "+" is not read
    // as a blank. In "%83A" the bytes 0x83 and 0x41 together form one Shift JIS character, so
    // plain characters next to an escape have to be decoded along with it.
    const struct {
        QString text;
        StringEncoding encoding;
        QString decoded;
    } cases[] = {
        {u"a%20b"_s, StringEncoding::UTF8, u"a b"_s},
        {u"a+b"_s, StringEncoding::UTF8, u"a+b"_s},
        {u"%E6%97%A5%e6%97%a5"_s, StringEncoding::UTF8, u"\u65E5\u65E5"_s},
        {u"%93%FA"_s, StringEncoding::ShiftJIS, u"\u65E5"_s},
        {u"\u00E9%21"_s, StringEncoding::UTF8, u"\u00E9!"_s},
        // Malformed escapes or undecodable bytes leave the text as it was.
        {u"100%"_s, StringEncoding::UTF8, u"100%"_s},
        {u"%4"_s, StringEncoding::UTF8, u"%4"_s},
        {u"%zz%20"_s, StringEncoding::UTF8, u"%zz%20"_s},
        {u"%FF%20"_s, StringEncoding::UTF8, u"%FF%20"_s},
        // Part of a multi-byte character split across two runs is not a character.
        {u"%E6%97x%A5"_s, StringEncoding::UTF8, u"%E6%97x%A5"_s},
        {u"%E6%97\u00E9%A5"_s, StringEncoding::UTF8, u"%E6%97\u00E9%A5"_s},
        // A lead byte as an escape and its trail byte as a plain character spell one character.
        {u"%83A"_s, StringEncoding::ShiftJIS, u"\u30A2"_s},
        {u"x=%83A%83C%83%5E"_s, StringEncoding::ShiftJIS, u"x=\u30A2\u30A4\u30BF"_s},
        {u"%B0A"_s, StringEncoding::GB_18030_2000, u"\u7646"_s},
        {u"\u00E9%83A\u00E9"_s, StringEncoding::ShiftJIS, u"\u00E9\u30A2\u00E9"_s},
        {u"%83"_s, StringEncoding::ShiftJIS, u"%83"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlDecodedString(c.text, c.encoding), c.decoded) << c.text.toStdString();
}

TEST(StringExtensions, EncodingAndDecodingRoundTrip)
{
    // The text holds a "%" of its own, which comes back only if the encoder escapes it as "%25".
    const QString text = u"Job #1: 50% & \"more\" \u65E5\u672C"_s;
    for (const StringEncoding encoding : {StringEncoding::UTF8, StringEncoding::ShiftJIS})
        EXPECT_EQ(urlDecodedString(urlEncodedString(text, encoding), encoding), text);
}

TEST(StringExtensions, RestoreFromXMLString)
{
    const QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        "<key>QZCopies</key><integer>2</integer><key>Tag</key><string>\u65E5</string>"
                        "</dict></plist>"_s;
    const std::optional<Platform::PlistValue> value = restoreFromXMLString(xml);
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->isDict());
    EXPECT_EQ(value->toDict().value(u"QZCopies"_s), Platform::PlistValue(2));
    EXPECT_EQ(value->toDict().value(u"Tag"_s).toString(), u"\u65E5"_s);

    // The last text is the signature of a binary property list, which is not accepted in place of
    // XML.
    for (const QString& text : {u""_s, u"not a property list"_s, u"<plist><dict><key>a</key></plist>"_s, u"bplist00"_s})
        EXPECT_FALSE(restoreFromXMLString(text)) << text.toStdString();
}

TEST(StringExtensions, BoolValueIfString)
{
    // Among strings only the word "true" counts, in any letter case and without blanks around it.
    // Numbers and booleans count by their own value, so the number 1 is true but the string "1" is
    // false.
    const struct {
        Platform::PlistValue value;
        bool expected;
    } cases[] = {
        {Platform::PlistValue(u"TRUE"_s), true},   {Platform::PlistValue(u"true"_s), true},
        {Platform::PlistValue(u"True"_s), true},   {Platform::PlistValue(u"yes"_s), false},
        {Platform::PlistValue(u"1"_s), false},     {Platform::PlistValue(u"False"_s), false},
        {Platform::PlistValue(u" True"_s), false}, {Platform::PlistValue(1), true},
        {Platform::PlistValue(0), false},          {Platform::PlistValue(true), true},
        {Platform::PlistValue(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boolValueIfString(c.value), c.expected) << c.value.description().toStdString();
}

TEST(StringExtensions, LengthByBytesFollowsTheSystemEncoding)
{
    const struct {
        QString uiLanguage;
        QString text;
        qsizetype bytes;
    } cases[] = {
        {u"en"_s, u"abc"_s, 3},
        {u"en"_s, u"\u00E9t\u00E9"_s, 3},
        // A character the encoding cannot hold counts as its one substitute byte.
        {u"en"_s, u"\u65E5\u672C"_s, 2},
        {u"ja"_s, u"\u65E5\u672C"_s, 4},
        {u"ja"_s, u"a\uFF71"_s, 2}, // half-width katakana is one byte in code page 932
        {u"en"_s, u""_s, 0},
    };
    for (const auto& c : cases) {
        // The encoding is derived from this language, so it has to be set before each measurement.
        // The same two characters count 2 bytes under "en", as substitutes, and 4 under "ja".
        Platform::SystemInfo::shared().setUiLanguage(c.uiLanguage);
        EXPECT_EQ(lengthByBytes(c.text), c.bytes) << c.uiLanguage.toStdString() << " " << c.text.toStdString();
    }
    // The language is shared by the whole process; without the reset, later tests would run under
    // the last one set here.
    Platform::SystemInfo::shared().reset();
}

TEST(StringExtensions, ToAllowedForWindowsReplacesTheElevenCharacters)
{
    const QString notAllowed = u"\\/:;,*?\"<>|"_s;
    ASSERT_EQ(notAllowed.size(), 11);
    EXPECT_EQ(toAllowedForWindows(notAllowed, u"_"_s), QString(11, u'_'));
    const QString others = u"abc XYZ 019 .-_+=[]{}()!@#$%^&'~ \u00E9\u65E5\t"_s;
    EXPECT_EQ(toAllowedForWindows(others, u"_"_s), others);
    EXPECT_EQ(toAllowedForWindows(u"a/b:c"_s, u" "_s), u"a b c"_s);
    // The replacement may be longer than the character it replaces.
    EXPECT_EQ(toAllowedForWindows(u"a/b"_s, u"--"_s), u"a--b"_s);
}

TEST(StringExtensions, ToClassicPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The targets must exist: a folder gets a final colon, a file does not, and a missing path
    // gives an empty string.
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"Folder A/Inner"_s));
    QFile file(dir.path() + u"/Folder A/file.pdf"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Builds the expected start of the path: no leading slash, and colons between the parts.
    const QString base = QDir::cleanPath(dir.path()).mid(1).replace(u'/', u':');
    EXPECT_EQ(toClassicPath(dir.path() + u"/Folder A/file.pdf"_s), base + u":Folder A:file.pdf"_s);
    EXPECT_EQ(toClassicPath(dir.path() + u"/Folder A/Inner"_s), base + u":Folder A:Inner:"_s);
    EXPECT_EQ(toClassicPath(dir.path() + u"/Folder A/./Inner/"_s), base + u":Folder A:Inner:"_s);
    EXPECT_EQ(toClassicPath(dir.path() + u"/missing"_s), u""_s);
    EXPECT_EQ(toClassicPath(u""_s), u""_s);
}

TEST(StringExtensions, ToClassicPathWithAColonInANameRoundTrips)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A colon separates folders in a classic path, so a colon inside a name is written as "/"
    // there and changed back on the return.
    const QString bundle = QDir::cleanPath(dir.path()) + u"/A:B.app"_s;
    ASSERT_TRUE(QDir().mkpath(bundle + u"/Contents"_s));
    const QString classic = toClassicPath(bundle);
    EXPECT_TRUE(classic.endsWith(u":A/B.app:"_s)) << classic.toStdString();
    EXPECT_EQ(Platform::ScriptParser::applicationPath(classic), bundle);
}

struct SizeCase {
    quint64 bytes;
    const char* text;
};

// Bytes and KB are whole numbers with the rest cut off: 1535 / 1024 is about 1.5 but gives "1 KB".
// From MB on there is one decimal. The unit is chosen before rounding, so one byte less than a GiB
// reads "1024.0 MB", not "1.0 GB".
const SizeCase kSizeCases[] = {
    {0, "0B"},
    {1023, "1023B"},
    {1024, "1 KB"},
    {1535, "1 KB"},
    {1048575, "1023 KB"},
    {1048576, "1.0 MB"},
    {1572864, "1.5 MB"},
    // 1.25 MiB and 2.25 GiB: ties round to the even digit, as "%.1f" does.
    {1310720, "1.2 MB"},
    {1835008, "1.8 MB"},
    {2415919104ULL, "2.2 GB"},
    {1073741823, "1024.0 MB"},
    {1073741824, "1.0 GB"},
    {5368709120ULL, "5.0 GB"},
};

// Shared by both tests below, so that the German run is held to exactly the same texts.
void expectSizeTexts()
{
    for (const SizeCase& c : kSizeCases)
        EXPECT_EQ(SizeToString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(StringExtensions, SizeToString)
{
    expectSizeTexts();
}

TEST(StringExtensions, SizeToStringIgnoresAGermanLocale)
{
    // This locale writes a decimal comma, so a formatter that follows the C locale would give "1,0
    // MB" here.
    const GermanLocale german;
    ASSERT_TRUE(german.isSet()) << "de_DE.UTF-8 is not installed";
    expectSizeTexts();
}

} // namespace
