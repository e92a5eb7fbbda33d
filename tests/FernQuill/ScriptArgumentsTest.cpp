/*
 * Checks the arguments a script passes for a print run and how they stand in front of the user
 * defaults. Once arguments are loaded, flags are answered from them alone; after clear() the
 * defaults answer again. Other arguments arrive as text and are turned into a destination, a
 * profile name or a dictionary of print option tags, with nothing given back when the text does
 * not fit.
 */
#include "FernQuill/ScriptArguments.h"

#include "Common/AppUtil.h"
#include "FernQuill/AppKeys.h"
#include "Platform/PropertyList.h"
#include "Platform/ScriptCommand.h"
#include "Platform/UserDefaults.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
namespace SK = Platform::ScriptCommandKeys;

namespace {

// The standard defaults are one shared object, so values set by a test stay set; a test should set
// the keys it depends on.
Platform::UserDefaults& defaults()
{
    return Platform::UserDefaults::standardUserDefaults();
}

TEST(ScriptArgumentsTest, HeldArgumentsStandForTheUserDefaults)
{
    defaults().setObject(true, AppKeys::kIsWriteToFile);
    defaults().setObject(true, AppKeys::kIsUseServerSetting);
    ScriptArguments arguments;
    EXPECT_TRUE(arguments.boolValueForKey(AppKeys::kIsWriteToFile, defaults())) << "the user default without arguments";

    // Both defaults were set to true above, so a false answer below can only come from the held
    // arguments: kIsWriteToFile is missing from them, and kIsUseServerSetting holds the text
    // "True" where a boolean is needed.
    arguments.load(PlistDict{{SK::kIsPrintWithoutDlg, true}, {SK::kIsUseServerSetting, u"True"_s}});
    EXPECT_TRUE(arguments.boolValueForKey(AppKeys::kIsPrintWithoutDlg, defaults()));
    EXPECT_FALSE(arguments.boolValueForKey(AppKeys::kIsWriteToFile, defaults())) << "absent counts as NO";
    EXPECT_FALSE(arguments.boolValueForKey(AppKeys::kIsUseServerSetting, defaults())) << "a text is no flag";

    arguments.clear();
    EXPECT_FALSE(arguments.isHeld());
    EXPECT_TRUE(arguments.boolValueForKey(AppKeys::kIsWriteToFile, defaults()));
}

// The destination text has the TAB-separated fields of a printer list line. Passing true to
// profileName turns the backslash into a yen sign, U+00A5; passing false returns the name as it
// was given.
TEST(ScriptArgumentsTest, DestinationAndProfileFromTheirTexts)
{
    ScriptArguments arguments;
    EXPECT_FALSE(arguments.destination());
    arguments.load(
        PlistDict{{SK::kToPrinter, u"10.0.0.5\thttp\tSample\t3\t0\tFloor 2"_s}, {SK::kProfileName, u"A\\B"_s}});
    ASSERT_TRUE(arguments.destination());
    EXPECT_EQ(arguments.destination()->nbpZone(), u"10.0.0.5"_s);
    EXPECT_EQ(arguments.profileName(false), u"A\\B"_s);
    EXPECT_EQ(arguments.profileName(true), u"A\u00A5B"_s);
}

TEST(ScriptArgumentsTest, PrintOptionIsADictionarysXmlText)
{
    const PlistDict tags{{u"CL_COLMD"_s, qint64(2)}, {u"JJN"_s, u"Report"_s}};
    const QString xml = QString::fromUtf8(Platform::PropertyList::write(tags));
    EXPECT_EQ(ScriptArguments::parsePrintOption(xml), tags);

    struct Case {
        const char* name;
        QString text;
    };
    // The array is a well-formed property list and is refused only because its root is no
    // dictionary. The text "bplist00" is the start of a binary property list, which is not
    // accepted in an XML text.
    const Case refused[] = {
        {"empty", u""_s},
        {"an array", QString::fromUtf8(Platform::PropertyList::write(Platform::PlistArray{u"a"_s}))},
        {"not XML", u"CL_COLMD=2"_s},
        {"binary marker", u"bplist00"_s},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(ScriptArguments::parsePrintOption(c.text)) << c.name;

    ScriptArguments arguments;
    arguments.load(PlistDict{{SK::kPrintOption, xml}});
    EXPECT_EQ(arguments.printOptionTags(), tags);
}

} // namespace
