/*
 * Fills converters with pairs of original and escaped text and runs strings through them in both
 * directions. Each converter starts empty, and the order of the replace calls is the order in
 * which pairs are tried at each position, for escaping and unescaping alike.
 */
#include "Common/StringEscapeConverter.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(StringEscapeConverter, EscapesAndUnescapesBackslashAndTab)
{
    StringEscapeConverter converter = StringEscapeConverter::emptyConverter();
    converter.replace(u"\\"_s, u"\\\\"_s);
    converter.replace(u"\t"_s, u"\\t"_s);
    const QString text = u"a\\b\tc"_s;
    // The backslash that the tab's escape brings in is not doubled, because the text is walked
    // once and output is not looked at again.
    const QString escaped = converter.escape(text);
    EXPECT_EQ(escaped, u"a\\\\b\\tc"_s);
    EXPECT_EQ(converter.unEscape(escaped), text);
}

TEST(StringEscapeConverter, FirstPairInTableOrderWins)
{
    // The first two cases hold the same pairs in opposite order. With "ab" first the whole text
    // becomes "X"; with "a" first that letter is taken alone and "b" stays, giving "Yb".
    const struct {
        std::vector<std::pair<QString, QString>> pairs;
        QString text;
        QString escaped;
    } cases[] = {
        {{{u"ab"_s, u"X"_s}, {u"a"_s, u"Y"_s}}, u"ab"_s, u"X"_s},
        {{{u"a"_s, u"Y"_s}, {u"ab"_s, u"X"_s}}, u"ab"_s, u"Yb"_s},
        // Only as much text as remains is compared.
        {{{u"abc"_s, u"X"_s}}, u"ab"_s, u"ab"_s},
        // A replacement is never scanned again.
        {{{u"a"_s, u"aa"_s}}, u"aXa"_s, u"aaXaa"_s},
        {{{u"a"_s, u"b"_s}, {u"b"_s, u"c"_s}}, u"ab"_s, u"bc"_s},
        {{}, u"unchanged"_s, u"unchanged"_s},
    };
    for (const auto& c : cases) {
        StringEscapeConverter converter = StringEscapeConverter::emptyConverter();
        for (const auto& [original, escaped] : c.pairs)
            converter.replace(original, escaped);
        EXPECT_EQ(converter.escape(c.text), c.escaped) << c.text.toStdString();
    }
}

TEST(StringEscapeConverter, UnescapeWalksEscapedSidesInOrder)
{
    StringEscapeConverter converter = StringEscapeConverter::emptyConverter();
    converter.replace(u"\n"_s, u"\\n"_s);
    converter.replace(u"\\"_s, u"\\\\"_s);
    // Two backslashes and "n": the escaped backslash is taken first, so the "n" stays a letter.
    EXPECT_EQ(converter.unEscape(u"\\\\n"_s), u"\\n"_s);
    EXPECT_EQ(converter.unEscape(u"x\\ny"_s), u"x\ny"_s);
}

// Such a pair is dropped for both directions: an empty search text would match at every position
// without using up any text.
TEST(StringEscapeConverter, PairWithAnEmptySideIsIgnored)
{
    StringEscapeConverter converter = StringEscapeConverter::emptyConverter();
    converter.replace(u""_s, u"X"_s);
    converter.replace(u"a"_s, u""_s);
    EXPECT_EQ(converter.escape(u"abc"_s), u"abc"_s);
    EXPECT_EQ(converter.unEscape(u"XaX"_s), u"XaX"_s);
}

} // namespace
