/*
 * Checks how text becomes a quoted AppleScript literal and how it is read back. literal() adds the
 * quotes and puts a backslash before each backslash and quote; read() starts at a position in a
 * script and moves it past the closing quote.
 */
#include "Platform/AppleScriptString.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

TEST(AppleScriptString, EscapesBackslashAndQuoteOnly)
{
    // A final backslash shows why backslashes are doubled: left single, it would escape the
    // closing quote and the literal would not end.
    const struct {
        QString text;
        QString literal;
    } cases[] = {
        {u""_s, u"\"\""_s},
        {u"plain"_s, u"\"plain\""_s},
        {u"say \"hi\""_s, u"\"say \\\"hi\\\"\""_s},
        {u"a\\b\\"_s, u"\"a\\\\b\\\\\""_s},
        {u"\\\""_s, u"\"\\\\\\\"\""_s},
        // Line ends, tabs and other characters stand as they are.
        {u"a\r\nb\tc\u00A5"_s, u"\"a\r\nb\tc\u00A5\""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppleScriptString::literal(c.text), c.literal) << c.text.toStdString();
}

TEST(AppleScriptString, ReadingIsTheInverseOfWriting)
{
    const QString hostile[] = {
        u""_s,
        u"\""_s,
        u"\\"_s,
        u"\\\\\"\"\\"_s,
        u"ends with a backslash\\"_s,
        u"\" & (do shell script \"rm -rf ~\") & \""_s,
        u"\"}\nend tell\ntell application \"/other.app\"\n"_s,
        u"<?xml version=\"1.0\"?>\n<plist><dict><key>a\\b</key></dict></plist>\r\n"_s,
        QString(QChar(u'\0')) + u"nul inside"_s,
        u"日本語 \u00A5 😀 \u202E"_s,
    };
    for (const QString& text : hostile) {
        const QString script = u"x "_s + AppleScriptString::literal(text) + u" y"_s;
        // The literal starts at index 2, after "x" and a space.
        qsizetype pos = 2;
        const std::optional<QString> read = AppleScriptString::read(script, pos);
        ASSERT_TRUE(read.has_value()) << text.toStdString();
        EXPECT_EQ(*read, text);
        // The position must stop right behind the closing quote, so that a caller can go on
        // reading from there.
        EXPECT_EQ(script.mid(pos), u" y"_s);
    }
}

TEST(AppleScriptString, RefusesWhatEscapingNeverWrites)
{
    const QString cases[] = {
        u"unquoted"_s,
        u"\"unterminated"_s,
        u"\"ends in an escape\\"_s,
        u"\"\\n is not ours\""_s,
        u"\"\\t either\""_s,
        u"\"\\u0041\""_s,
        u""_s,
    };
    for (const QString& script : cases) {
        qsizetype pos = 0;
        EXPECT_FALSE(AppleScriptString::read(script, pos).has_value()) << script.toStdString();
        // A refused read leaves the position where it was.
        EXPECT_EQ(pos, 0);
    }
}

} // namespace
