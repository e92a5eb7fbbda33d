/*
 * Checks the text rules of the page range and mail address formatters, both as a plain isValid
 * answer and as the refusal given when the user tries to leave the field. The refusal carries the
 * message passed to the constructor.
 */
#include "Common/PageRangeFormatter.h"

#include "Common/MailAddressFormatter.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PageRangeFormatter, PageListGrammar)
{
    // Blanks, commas and newlines separate entries, and a range may be open at one end but not at
    // both. Pages start at 1, a range may not run backwards, and numbers end at 2147483647, the
    // largest 32-bit signed integer. Blank text is valid, but commas alone are not.
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {u""_s, true},
        {u"  "_s, true},
        {u"5"_s, true},
        {u"1-3, 5, 7-"_s, true},
        {u"-4"_s, true},
        {u"7-"_s, true},
        {u"1\n3-4"_s, true},
        {u"2147483647"_s, true},
        {u"-"_s, false},
        {u"1,-"_s, false},
        {u"0"_s, false},
        {u"3-2"_s, false},
        {u"2a"_s, false},
        {u",,,"_s, false},
        {u"1-2-3"_s, false},
        {u"2147483648"_s, false},
        {u"99999999999999999999"_s, false},
        {u"\u6f22"_s, false}, // not in the C-string encoding
    };
    const PageRangeFormatter formatter(0, 255, QString(), u"Invalid pages"_s);
    for (const auto& c : cases)
        EXPECT_EQ(formatter.isValid(c.text), c.valid) << c.text.toStdString();
}

TEST(PageRangeFormatter, InvalidTextKeepsTheFocusWithTheMessage)
{
    const PageRangeFormatter formatter(0, 255, QString(), u"Invalid pages"_s);
    EXPECT_EQ(formatter.textShouldEndEditing({u"0"_s})->message, u"Invalid pages"_s);
    EXPECT_FALSE(formatter.textShouldEndEditing({u"1-2"_s}));
    EndOfEditing hidden{u"0"_s};
    // The same text "0" was refused above; in a window that is not visible it no longer holds the
    // focus.
    hidden.windowVisible = false;
    EXPECT_FALSE(formatter.textShouldEndEditing(hidden));
    // With a null message the refusal still happens and shows "--" instead.
    const PageRangeFormatter noMessage(0, 255, QString(), QString());
    EXPECT_EQ(noMessage.textShouldEndEditing({u"0"_s})->message, u"--"_s);
}

TEST(MailAddressFormatter, AddressList)
{
    // At least one entry must remain once blanks, tabs, commas and semicolons are taken away. The
    // length limit is 128 bytes in UTF-8, below the 255 given to the constructor: 65 letters of
    // two bytes each make 130 and fail.
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {u"a@example.org"_s, true},
        {u" ; a@b, c@d "_s, true},
        {u"x"_s, true}, // the form of an address is not tested
        {u""_s, false},
        {u" , ;\t"_s, false},
        {QString(128, u'a'), true},
        {QString(129, u'a'), false},
        {u"\u00e9"_s.repeated(65), false}, // 130 bytes of UTF-8
    };
    const MailAddressFormatter formatter(0, 255, QString(), u"Enter an address"_s);
    for (const auto& c : cases)
        EXPECT_EQ(formatter.isValid(c.text), c.valid) << c.text.toStdString();
    EXPECT_EQ(formatter.textShouldEndEditing({u" , "_s})->message, u"Enter an address"_s);
}

} // namespace
