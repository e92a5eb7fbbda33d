#include "OptionControls/EntryFieldRules.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every unit code, the text types and an unknown code included: the decimal units have their
// formats and typed decimals, every other code prints and types whole numbers.
TEST(EntryFieldRulesTest, UnitFormatsAndTypedDecimals)
{
    struct Case {
        quint32 unit;
        QString format;
        QString cFormat;
        int decimals;
    };
    const QString whole = u"%.0f"_s;
    const Case cases[] = {
        {0, whole, whole, 0},
        {1, u"%.02f"_s, u"%.2f"_s, 2},
        {2, whole, whole, 0},
        {3, u"%.01f"_s, u"%.01f"_s, 1},
        {4, u"%.02f"_s, u"%.2f"_s, 2},
        {5, u"%.03f"_s, u"%.03f"_s, 3},
        {6, whole, whole, 0},
        {EntryFieldRules::kUnitEmail, whole, whole, 0},
        {EntryFieldRules::kUnitPageList, whole, whole, 0},
        {EntryFieldRules::kUnitSptText, whole, whole, 0},
        {99, whole, whole, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(EntryFieldRules::unitFormat(c.unit), c.format);
        EXPECT_EQ(EntryFieldRules::unitCFormat(c.unit), c.cFormat);
        EXPECT_EQ(EntryFieldRules::typedDecimals(c.unit), c.decimals);
    }
}

} // namespace
