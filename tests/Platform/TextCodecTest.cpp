#include "Platform/TextCodec.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

const char* nameOf(StringEncoding encoding)
{
    static QByteArray name;
    name = TextCodec::encodingName(encoding);
    return name.constData();
}

// Every encoding the system names must be known to the converter, and turn text and bytes into
// each other both ways.
TEST(TextCodec, EncodesAndDecodesEveryEncodingStrictly)
{
    struct Case {
        StringEncoding encoding;
        QString text;
        QByteArray hex;
    };
    const Case cases[] = {
        {StringEncoding::UTF8, u"日本 é"_s, "e697a5e69cac20c3a9"},
        {StringEncoding::ASCII, u"abc ~"_s, "616263207e"},
        {StringEncoding::MacRoman, u"é€ü"_s, "8edb9f"},
        {StringEncoding::ShiftJIS, u"日本語"_s, "93fa967b8cea"},
        {StringEncoding::ShiftJIS, u"ｱｲ"_s, "b1b2"},      // half-width katakana: one byte each
        {StringEncoding::ShiftJIS, u"～①"_s, "81608740"}, // code page 932's own mappings
        {StringEncoding::GB_18030_2000, u"中文"_s, "d6d0cec4"},
        {StringEncoding::DOSLatin1, u"éü"_s, "8281"},
        {StringEncoding::WindowsLatin1, u"€é"_s, "80e9"},
        {StringEncoding::ISOLatin1, u"éÿ"_s, "e9ff"},
        {StringEncoding::JapaneseEUC, u"日本ｱ"_s, "c6fccbdc8eb1"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        EXPECT_EQ(TextCodec::encode(c.text, c.encoding), bytes) << nameOf(c.encoding);
        EXPECT_EQ(TextCodec::decode(bytes, c.encoding), c.text) << nameOf(c.encoding);
    }
}

TEST(TextCodec, Utf16RoundTrips)
{
    const QString text = u"a日😀"_s;
    const std::optional<QByteArray> bytes = TextCodec::encode(text, StringEncoding::UTF16);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(TextCodec::decode(*bytes, StringEncoding::UTF16), text);
}

TEST(TextCodec, StrictEncodeFailsOnUnrepresentableCharacters)
{
    struct Case {
        StringEncoding encoding;
        QString text;
    };
    const Case cases[] = {
        {StringEncoding::ASCII, u"café"_s},
        {StringEncoding::MacRoman, u"日"_s},
        {StringEncoding::ShiftJIS, u"é"_s},
        {StringEncoding::ShiftJIS, u"😀"_s},
        {StringEncoding::GB_18030_2000, u"😀"_s},
        {StringEncoding::DOSLatin1, u"€"_s},
        {StringEncoding::WindowsLatin1, u"日"_s},
        {StringEncoding::ISOLatin1, u"€"_s},
        {StringEncoding::UTF8, QString(QChar(0xD800))}, // a lone surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextCodec::encode(c.text, c.encoding), std::nullopt) << nameOf(c.encoding);
}

TEST(TextCodec, StrictDecodeFailsOnInvalidBytes)
{
    struct Case {
        StringEncoding encoding;
        QByteArray bytes;
        const char* what;
    };
    const Case cases[] = {
        {StringEncoding::UTF8, QByteArray("\xff"), "not UTF-8"},
        {StringEncoding::UTF8, QByteArray("a\xe3\x81"), "sequence cut off at the end"},
        {StringEncoding::ASCII, QByteArray("a\x80"), "above 7 bits"},
        {StringEncoding::ShiftJIS, QByteArray("\x93\xfa\x82"), "lead byte at the end"},
        {StringEncoding::ShiftJIS, QByteArray("\x82\xa0\xff"), "byte outside the code page"},
        {StringEncoding::GB_18030_2000, QByteArray("\xd6"), "lead byte at the end"},
        {StringEncoding::JapaneseEUC, QByteArray("\xc6"), "lead byte at the end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextCodec::decode(c.bytes, c.encoding), std::nullopt) << nameOf(c.encoding) << ": " << c.what;
}

// Each character that cannot be encoded becomes one "?", whatever the converter itself would
// write (two bytes in code page 932) and however many UTF-16 units the character takes.
TEST(TextCodec, LossyEncodeWritesOneQuestionMarkPerCharacter)
{
    struct Case {
        StringEncoding encoding;
        QString text;
        QByteArray expected;
    };
    const Case cases[] = {
        {StringEncoding::ShiftJIS, u"aé日"_s, QByteArray("a?\x93\xfa")},
        {StringEncoding::ShiftJIS, u"😀x"_s, QByteArray("?x")},
        {StringEncoding::MacRoman, u"日本"_s, QByteArray("??")},
        {StringEncoding::ASCII, u"naïve"_s, QByteArray("na?ve")},
        {StringEncoding::ISOLatin1, u"😀é"_s, QByteArray("?\xe9")},
        {StringEncoding::GB_18030_2000, u"中😀"_s, QByteArray("\xd6\xd0?")},
        {StringEncoding::UTF8, u"a"_s + QChar(0xD800) + u"b"_s, QByteArray("a?b")},
        {StringEncoding::ShiftJIS, u"日本"_s, QByteArray("\x93\xfa\x96\x7b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextCodec::encodeLossy(c.text, c.encoding), c.expected) << nameOf(c.encoding);
}

TEST(TextCodec, LengthByBytesCountsTheLossyBytes)
{
    struct Case {
        StringEncoding encoding;
        QString text;
        qsizetype bytes;
    };
    const Case cases[] = {
        {StringEncoding::ShiftJIS, QString(), 0},      {StringEncoding::ShiftJIS, u"abc"_s, 3},
        {StringEncoding::ShiftJIS, u"日本語"_s, 6},    {StringEncoding::ShiftJIS, u"ｱｲｳ"_s, 3},
        {StringEncoding::ShiftJIS, u"日本語abc"_s, 9}, {StringEncoding::ShiftJIS, u"é"_s, 1},
        {StringEncoding::ShiftJIS, u"😀"_s, 1},         {StringEncoding::GB_18030_2000, u"中文ab"_s, 6},
        {StringEncoding::MacRoman, u"日本語"_s, 3},    {StringEncoding::MacRoman, u"café"_s, 4},
        {StringEncoding::UTF8, u"日本語"_s, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextCodec::lengthByBytes(c.text, c.encoding), c.bytes)
            << nameOf(c.encoding) << " " << c.text.toStdString();
}

} // namespace
