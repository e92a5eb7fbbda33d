/*
 * Checks that numbers become plain decimal text, with no exponent however large they are.
 */
#include "FernQuill/Conversion/DecimalText.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

TEST(DecimalText, PlainKeepsFifteenSignificantDigitsWithoutExponent)
{
    // The sixteen digits of 1234567890123456 are rounded to fifteen and filled up with a zero:
    // 1234567890123460. NaN comes out as 0.
    const std::vector<std::pair<double, QString>> cases = {
        {125, u"125"_s},
        {0.3, u"0.3"_s},
        {-12.5, u"-12.5"_s},
        {0, u"0"_s},
        {NAN, u"0"_s},
        {123456789012345.0, u"123456789012345"_s},
        {1234567890123456.0, u"1234567890123460"_s},
        {2e20, u"200000000000000000000"_s},
        {-2.5e17, u"-250000000000000000"_s},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(DecimalText::plain(value), expected) << value;
    const QString huge = DecimalText::plain(2e300);
    EXPECT_EQ(huge.size(), 301);
    // Digits beyond the fifteenth are zeros, not the digits of the nearest double.
    EXPECT_EQ(huge, u'2' + QString(300, u'0'));
}

} // namespace
