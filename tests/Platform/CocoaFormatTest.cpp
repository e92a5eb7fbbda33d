/*
 * Passes format strings with typed arguments to the formatter and compares the resulting text, one
 * table for each aspect: conversions, flags, positions, missing arguments, property-list values
 * and locale. The tables go through expectCases() to cocoaFormatList(), while the last tests call
 * the variadic cocoaFormat(). Because an argument carries its own type, a conversion that does not
 * fit it has a defined result here, unlike in C.
 */
#include "Platform/CocoaFormat.h"

#include "GermanLocale.h"
#include "PrintTo.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

struct Case {
    QString format;
    QList<FormatArg> args;
    QString expected;
};

// A mismatch does not stop the loop, so the remaining rows still run, and the format in the
// message tells which row failed.
void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(cocoaFormatList(c.format, c.args), c.expected) << "format: " << c.format.toStdString();
}

// The smallest 64-bit number is written as a subtraction because its positive digits do not fit a
// signed literal. In "%%d" the doubled percent takes no argument, so the 5 is left over and
// ignored. A real given to "%d" is cut, not rounded: 3.9 gives 3.
TEST(CocoaFormat, WritesEveryConversion)
{
    expectCases({
        {u"%@ and %@"_s, {u"one"_s, u"two"_s}, u"one and two"_s},
        {u"%s"_s, {u"text"_s}, u"text"_s},
        {u"%d|%i|%u"_s, {-12, 34, 56u}, u"-12|34|56"_s},
        {u"%ld %lu %lld"_s, {-7L, 8UL, -9LL}, u"-7 8 -9"_s},
        {u"%qu %qd"_s,
         {18446744073709551615ULL, -9223372036854775807LL - 1},
         u"18446744073709551615 -9223372036854775808"_s},
        {u"%f"_s, {1.5}, u"1.500000"_s},
        {u"%.1f|%.0f|%.3f"_s, {2.26, 2.7, -0.0006}, u"2.3|3|-0.001"_s},
        // An exact tie rounds to the even digit, as the C library does.
        {u"%.1f|%.1f|%.0f|%.0f|%.2f"_s, {0.25, 1.75, 2.5, -0.5, 0.125}, u"0.2|1.8|2|-0|0.12"_s},
        {u"%x %X %02x %02X"_s, {255, 255, 10, 11}, u"ff FF 0a 0B"_s},
        {u"%#x"_s, {255}, u"0xff"_s},
        {u"100%%"_s, {}, u"100%"_s},
        {u"%%d"_s, {5}, u"%d"_s},
        {u"%@"_s, {PlistValue(u"plist text"_s)}, u"plist text"_s},
        {u"%@"_s, {42}, u"42"_s},
        {u"%d"_s, {3.9}, u"3"_s},
        {u"%.2f"_s, {7}, u"7.00"_s},
        {u"no conversions"_s, {}, u"no conversions"_s},
    });
}

// A width is a minimum that counts the sign, so 12345 in two columns stays whole and "%05d" turns
// -42 into -0042, with the zeros after the sign. Widths apply to "%@" as well.
TEST(CocoaFormat, AppliesFlagsAndWidths)
{
    expectCases({
        {u"[%5d]"_s, {42}, u"[   42]"_s},
        {u"[%-5d]"_s, {42}, u"[42   ]"_s},
        {u"[%05d]"_s, {-42}, u"[-0042]"_s},
        {u"[%+d]"_s, {42}, u"[+42]"_s},
        {u"[%8.2f]"_s, {3.14159}, u"[    3.14]"_s},
        {u"[%08.2f]"_s, {-3.14159}, u"[-0003.14]"_s},
        {u"[%6@]"_s, {u"ab"_s}, u"[    ab]"_s},
        {u"[%-6@]"_s, {u"ab"_s}, u"[ab    ]"_s},
        {u"[%2d]"_s, {12345}, u"[12345]"_s},
    });
}

// The length modifier sets how many bits are read: -1 is 4294967295 in 32 bits and
// 18446744073709551615 in 64.
TEST(CocoaFormat, ReadsNegativeValuesAsUnsignedLikeC)
{
    expectCases({
        {u"%u"_s, {-1}, u"4294967295"_s},
        {u"%lu"_s, {-1L}, u"18446744073709551615"_s},
        {u"%x"_s, {-1}, u"ffffffff"_s},
        {u"%llx"_s, {-1LL}, u"ffffffffffffffff"_s},
    });
}

// A position can be used twice or out of order, and flags follow it: "%1$05.1f" writes 2.5 as
// 002.5. A position beyond the list counts as a missing argument.
TEST(CocoaFormat, TakesPositionalArguments)
{
    expectCases({
        {u"%2$@ before %1$@"_s, {u"first"_s, u"second"_s}, u"second before first"_s},
        {u"%1$@ %1$@"_s, {u"again"_s}, u"again again"_s},
        {u"%2$d/%1$05.1f"_s, {2.5, 7}, u"7/002.5"_s},
        {u"%3$@"_s, {u"a"_s}, u""_s},
    });
}

// A missing argument is written as empty text or zero. Text given to "%d" is not parsed, so "12"
// gives 0. An unknown conversion is copied and takes no argument, which leaves the 5 for the "%d"
// after "%y".
TEST(CocoaFormat, FillsMissingArgumentsAndKeepsUnknownConversions)
{
    expectCases({
        {u"[%@]"_s, {}, u"[]"_s},
        {u"[%d|%u|%x|%.1f]"_s, {}, u"[0|0|0|0.0]"_s},
        {u"[%d]"_s, {u"12"_s}, u"[0]"_s},
        {u"%y and %d"_s, {5}, u"%y and 5"_s},
        {u"%c"_s, {65}, u"%c"_s},
        {u"ends with %"_s, {}, u"ends with %"_s},
        {u"ends with %5"_s, {1}, u"ends with %5"_s},
    });
}

// A property-list number or boolean is formatted by its value in the integer and real conversions
// and by its description in "%@"; a string stays text whatever the conversion.
TEST(CocoaFormat, FormatsPropertyListNumbersByValue)
{
    expectCases({
        {u"%d|%d|%d"_s, {PlistValue(qint64(42)), PlistValue(true), PlistValue(false)}, u"42|1|0"_s},
        {u"%qd %i"_s, {PlistValue(qint64(-9223372036854775807LL - 1)), PlistValue(-7)}, u"-9223372036854775808 -7"_s},
        {u"%u %x %03X"_s, {PlistValue(-1), PlistValue(255), PlistValue(true)}, u"4294967295 ff 001"_s},
        {u"%d"_s, {PlistValue(3.9)}, u"3"_s},
        {u"%.1f|%f|%.2f"_s, {PlistValue(0.25), PlistValue(qint64(3)), PlistValue(true)}, u"0.2|3.000000|1.00"_s},
        {u"%@ %@ %@ %@"_s,
         {PlistValue(qint64(7)), PlistValue(true), PlistValue(0.1), PlistValue(1e21)},
         u"7 1 0.1 1e+21"_s},
        {u"%d %@"_s, {PlistValue(u"12"_s), PlistValue(u"12"_s)}, u"0 12"_s},
    });
}

// The argument is data: a "%d" inside it must come out as it stands and consume nothing.
TEST(CocoaFormat, NeverReadsArgumentsAsFormats)
{
    expectCases({
        {u"%@ %d"_s, {u"100%d %@ %s %n"_s, 7}, u"100%d %@ %s %n 7"_s},
        {u"%s"_s, {u"%%"_s}, u"%%"_s},
    });
}

// Qt and the C library both follow the environment's locale; numbers must stay in the C form.
TEST(CocoaFormat, WritesNumbersInTheCLocaleUnderGerman)
{
    // Has to live until the end of the test, since the locale is meant to be German while the
    // cases run.
    const GermanLocale german;
    // Without the locale the cases would pass without proving anything, so the test fails instead.
    ASSERT_TRUE(german.isSet()) << "de_DE.UTF-8 is not installed";

    expectCases({
        {u"%.2f"_s, {1234.5}, u"1234.50"_s},
        {u"%f"_s, {0.25}, u"0.250000"_s},
        {u"%d"_s, {1234567}, u"1234567"_s},
        {u"%@"_s, {0.5}, u"0.5"_s},
    });
}

TEST(CocoaFormat, BoundsHugeWidths)
{
    // Twelve digits do not fit a 32-bit integer; the width must be held within bounds, not
    // overflow or allocate that much.
    EXPECT_LE(cocoaFormat(u"%999999999999d"_s, 1).size(), 4096);
    // A huge position is treated like any other missing argument and gives empty text.
    EXPECT_EQ(cocoaFormat(u"%99999999999$@"_s, u"x"_s), QString());
}

TEST(CocoaFormat, VariadicFormForwardsArguments)
{
    EXPECT_EQ(cocoaFormat(u"%@: %d of %lu (%.1f%%)"_s, u"Job"_s, 3, 10UL, 30.0), u"Job: 3 of 10 (30.0%)"_s);
}

} // namespace
