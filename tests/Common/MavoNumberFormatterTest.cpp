/*
 * Follows a number field of MavoNumberFormatter from typing to the end of editing. Typed text
 * first passes a filter on its characters, then the whole text is converted to a PlistValue with a
 * range check, and leaving the field can be refused with a message. Conversion and display share
 * one rounding, so a shown text can be read back. The change check also remembers the last
 * accepted text and therefore needs didBeginEditing before didChange.
 */
#include "Common/MavoNumberFormatter.h"

#include "GermanLocale.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistValue;

namespace {

// Simulates typing at the end of the field: the cursor is an empty range behind the text, both
// before and after the insertion.
bool typed(const MavoNumberFormatter& formatter, const QString& original, const QString& typedText)
{
    const QString partial = original + typedText;
    return formatter.isPartialStringValid(partial, {partial.size(), 0}, original, {original.size(), 0});
}

TEST(MavoNumberFormatter, TypingFilter)
{
    // The filter looks at the inserted characters, not at the resulting number: "-1.5" typed
    // behind "1" gives "1-1.5" and is still accepted. A minus needs a range that reaches below
    // zero, a point needs a float formatter, and the Arabic digit three passes for integers but
    // not for floats.
    const MavoNumberFormatter port = MavoNumberFormatter::intFormatter(0, 65535);
    const MavoNumberFormatter offset = MavoNumberFormatter::floatFormatter(-10, 10);
    const MavoNumberFormatter scale = MavoNumberFormatter::floatFormatter(0, 10);
    const struct {
        const MavoNumberFormatter& formatter;
        QString typedText;
        bool accepted;
    } cases[] = {
        {port, u"12"_s, true},     {port, u"-"_s, false},       {port, u"."_s, false},
        {port, u"\u0663"_s, true}, {offset, u"-1.5"_s, true},   {scale, u"-"_s, false},
        {scale, u"1.5"_s, true},   {scale, u"\u0663"_s, false}, {scale, u"e"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typed(c.formatter, u"1"_s, c.typedText), c.accepted) << c.typedText.toStdString();
    // A deletion is accepted.
    EXPECT_TRUE(port.isPartialStringValid(u"1"_s, {1, 0}, u"1x"_s, {2, 0}));
}

TEST(MavoNumberFormatter, ConversionInTheCLocale)
{
    // Has to be in force before the conversions: a German locale would read "1,5" as a number and
    // write 2.0 with a comma.
    GermanLocale german;
    ASSERT_TRUE(german.isSet());
    const MavoNumberFormatter scale = MavoNumberFormatter::floatFormatter(-10, 10);
    PlistValue value;
    QString error;
    ASSERT_TRUE(scale.getObjectValue(&value, u"-2.5"_s, &error));
    EXPECT_EQ(value.toDouble(), -2.5);
    EXPECT_EQ(scale.stringForObjectValue(PlistValue(2.0)), u"2.0"_s);
    EXPECT_EQ(MavoNumberFormatter::floatFormatter(u"0.00"_s, 0, 10).stringForObjectValue(PlistValue(2.5)), u"2.50"_s);
    // "11" is well formed but above the maximum of 10, and it gets the same message as text that
    // is no number.
    for (const QString& bad : {u"-."_s, u"-"_s, u"."_s, u"11"_s, u"1,5"_s}) {
        EXPECT_FALSE(scale.getObjectValue(&value, bad, &error)) << bad.toStdString();
        EXPECT_EQ(error, u"Invalid number"_s);
    }
    // Empty text is a successful conversion to a null value, not an error.
    ASSERT_TRUE(scale.getObjectValue(&value, u""_s, &error));
    EXPECT_TRUE(value.isNull());
}

// What the formatter shows for a value it took, it takes again: the text is rounded to the shown
// decimals before the range check, and the limits are compared at that precision.
TEST(MavoNumberFormatter, TakesWhatItShows)
{
    // In the first row 1.96 is shown as "2.0". Reading that back works because the maximum 1.96
    // also counts as 2.0 at one decimal. The third row needs the same rounding because 0.1f is
    // slightly larger than the double 0.1.
    const struct {
        const char* name;
        MavoNumberFormatter formatter;
        QString typed;
        QString shown;
    } cases[] = {
        {"maximum rounded up", MavoNumberFormatter::floatFormatter(0, 1.96f), u"1.96"_s, u"2.0"_s},
        {"minimum rounded down", MavoNumberFormatter::floatFormatter(0.04f, 10), u"0.04"_s, u"0.0"_s},
        {"a float minimum just above its decimal", MavoNumberFormatter::floatFormatter(0.1f, 10), u"0.1"_s, u"0.1"_s},
        {"two decimals", MavoNumberFormatter::floatFormatter(u"0.00"_s, 0, 0.126f), u"0.126"_s, u"0.13"_s},
    };
    for (const auto& c : cases) {
        PlistValue value;
        QString error;
        ASSERT_TRUE(c.formatter.getObjectValue(&value, c.typed, &error)) << c.name;
        const QString shown = c.formatter.stringForObjectValue(value);
        EXPECT_EQ(shown, c.shown) << c.name;
        PlistValue again;
        ASSERT_TRUE(c.formatter.getObjectValue(&again, shown, &error)) << c.name;
        EXPECT_EQ(c.formatter.stringForObjectValue(again), shown) << c.name;
    }
    const MavoNumberFormatter scale = MavoNumberFormatter::floatFormatter(0, 1.96f);
    PlistValue value;
    QString error;
    // The maximum 1.96 becomes 2.0 at one decimal, so 2.1 is the next text that fails.
    EXPECT_FALSE(scale.getObjectValue(&value, u"2.1"_s, &error)) << "beyond the limit at the shown precision";
}

TEST(MavoNumberFormatter, EndOfEditing)
{
    const MavoNumberFormatter port = MavoNumberFormatter::intFormatter(0, 65535);
    EndOfEditing field{u"70000"_s};
    field.toolTip = u"0 to 65535"_s;
    // 70000 exceeds 65535, so the tool tip is followed by the reason in brackets. The empty field
    // below gets the tool tip alone, with a beep.
    EXPECT_EQ(port.textShouldEndEditing(field)->message, u"0 to 65535 (Invalid number)"_s);
    field.text = u""_s;
    const std::optional<EditingRefusal> empty = port.textShouldEndEditing(field);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->message, u"0 to 65535"_s);
    EXPECT_TRUE(empty->beep);
    // A disabled field may be left even though its text is still empty.
    field.enabled = false;
    EXPECT_FALSE(port.textShouldEndEditing(field));
    field.text = u"8080"_s;
    EXPECT_FALSE(port.textShouldEndEditing(field));
}

TEST(MavoNumberFormatter, WholeTextCheckAfterEachChange)
{
    MavoNumberFormatter port = MavoNumberFormatter::intFormatter(0, 65535);
    // Gives the formatter its first text to fall back on. An accepted change then replaces it,
    // which is why "80a8" below goes back to "808" and not to "80".
    port.didBeginEditing({u"80"_s, {2, 0}});
    EXPECT_FALSE(port.didChange({u"808"_s, {3, 0}}));
    const std::optional<EditedText> restored = port.didChange({u"80a8"_s, {3, 0}});
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->text, u"808"_s);
    EXPECT_EQ(restored->selection, (TextRange{3, 0}));
}

} // namespace
