/*
 * Checks the script text that appletScript() makes from an applet's settings. The first two tests
 * look at the text itself, with and without the loop that turns the items into aliases. The last
 * one passes the text to ScriptParser and compares the resulting actions with the settings, so
 * that writer and reader stay in agreement. The tests start from the settings() values and change
 * only what they are about. Script lines end in a carriage return alone, which is why the expected
 * texts contain no line feeds.
 */
#include "FernQuill/AppletScript.h"

#include "Platform/ScriptParser.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
using Platform::ScriptAction;
using Platform::ScriptCommand;
using Platform::ScriptParser;
namespace SK = Platform::ScriptCommandKeys;

namespace {

const QString kYen = QString(QChar(0x00A5));

// The flags keep their defaults. The test without the alias loop needs them to be off, since its
// drop line ends at theTabIndex with no "with" part.
AppletScriptSettings settings()
{
    AppletScriptSettings s;
    s.profileTitle = u"Office"_s;
    s.destinationText = u"192.0.2.7:8080\thttp\tSample\t3\t0\tFloor 2"_s;
    s.optionXml = u"<dict/>"_s;
    // A path with colons as separators; the parser gives it back as /opt/Apps/Sample.app.
    s.applicationPath = u"opt:Apps:Sample.app:"_s;
    return s;
}

// The exact bytes for one flag set, written out line by line.
TEST(AppletScript, BytesWithTheAliasLoopAndTwoFlags)
{
    AppletScriptSettings s = settings();
    s.useServerSettings = true;
    s.direct = true;
    // The tabs inside the printer text stand in the script as they are, not as escapes. Two flags
    // are joined by "and" without a comma.
    const QString expected = u"on open (theList)\r"
                             u"\r"
                             u"\tset theProfile to \"Office\"\r"
                             u"\tset thePrinter to \"192.0.2.7:8080\thttp\tSample\t3\t0\tFloor 2\"\r"
                             u"\tset theTabIndex to 0\r"
                             u"\tset theOption to \"\"\r"
                             u"\tset theOption to theOption & \"<dict/>\"\r"
                             u"\tignoring application responses\r"
                             u"\tset thisItemList to {}\r"
                             u"\trepeat with thisObj in theList\r"
                             u"\t\tset end of thisItemList to thisObj as alias\r"
                             u"\tend repeat\r"
                             u"\ttell application \"opt:Apps:Sample.app:\"\r"
                             u"\t\tactivate\r"
                             u"\t\tdrop files every item of thisItemList option theOption printer thePrinter profile "
                             u"theProfile currentTab theTabIndex with useServerSettings and direct\r"
                             u"\tend tell\r"
                             u"\tend ignoring\r"
                             u"\r"
                             u"end open\r"_s;
    EXPECT_EQ(appletScript(s, true), expected);
}

TEST(AppletScript, WithoutTheAliasLoopTheListItselfIsDropped)
{
    const QString script = appletScript(settings(), false);
    EXPECT_FALSE(script.contains(u"thisItemList"_s));
    EXPECT_FALSE(script.contains(u"repeat"_s));
    // The line is matched from its indent to the following "end tell", so nothing can be added to
    // it unnoticed.
    EXPECT_TRUE(script.contains(u"\r\t\tdrop files every item of theList option theOption printer thePrinter profile "
                                u"theProfile currentTab theTabIndex\r\tend tell\r"_s));
}

// Every flag set and awkward text is written so that the parser reads back what was saved.
TEST(AppletScript, FlagSetsAndAwkwardTextsReadBackToTheSameArguments)
{
    using Flags = std::array<bool, 5>;
    // The rows go from no flag to all five and pair them with texts that are hard to quote.
    // Quotes, backslashes, tabs and Japanese text come back as they went in. The yen sign is the
    // exception: "Price ¥100" is read back as "Price \100", so the profile name has a separate
    // expected value.
    const struct {
        const char* name;
        Flags flags;
        // One flag follows "with" alone, two are joined by "and", and from three on the earlier
        // ones are separated by a comma with a blank on both sides.
        QString ending; // of the drop files line
        QString profile;
        QString printer;
        QString option;
        QString readProfile; // as the parser reads it back
    } cases[] = {
        {"none", {}, u"currentTab theTabIndex"_s, u"Office"_s, u"a\tb"_s, u"<dict/>"_s, u"Office"_s},
        {"one",
         {false, false, false, true, false},
         u"theTabIndex with direct"_s,
         u"Say \"hi\""_s,
         u"x"_s,
         u""_s,
         u"Say \"hi\""_s},
        {"two",
         {true, false, false, true, false},
         u"theTabIndex with useServerSettings and direct"_s,
         u"C:\\dir"_s,
         u"x"_s,
         u"<a>\\</a>"_s,
         u"C:\\dir"_s},
        {"three",
         {false, true, true, false, true},
         u"theTabIndex with writeToFile , applyToAllFiles and passPrintOrderDlg"_s,
         u"Price "_s + kYen + u"100"_s,
         u"x"_s,
         u"y"_s,
         u"Price \\100"_s},
        {"all five",
         {true, true, true, true, true},
         u"theTabIndex with useServerSettings , writeToFile , applyToAllFiles , direct and passPrintOrderDlg"_s,
         u"\u65E5\u672C\u8A9E \u00E9"_s,
         u"192.0.2.7:80\thttp\tSample\t3\t0\tName\twith TAB"_s,
         u"<string>\u00FC\"</string>"_s,
         u"\u65E5\u672C\u8A9E \u00E9"_s},
    };
    const QStringList items = {u"/home/u/a.pdf"_s};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppletScriptSettings s = settings();
        s.profileTitle = c.profile;
        s.destinationText = c.printer;
        s.optionXml = c.option;
        // The settings are filled in the order of the array. It has to match the order of
        // kDropFilesFlagTerms, because the same index picks the expected key further down:
        // flags[3] sets direct and expects the key of term 3.
        std::tie(s.useServerSettings, s.writeToFile, s.applyToAllFiles, s.direct, s.passPrintOrderDlg) =
            std::tuple(c.flags[0], c.flags[1], c.flags[2], c.flags[3], c.flags[4]);
        // Both forms of the script have to lead to the same actions; the loop changes only how the
        // list of files is passed on.
        for (const bool aliasLoop : {true, false}) {
            const QString script = appletScript(s, aliasLoop);
            EXPECT_TRUE(script.contains(c.ending + u"\r\tend tell\r"_s)) << script.toStdString();
            QString error;
            const std::optional<std::vector<ScriptAction>> actions = ScriptParser::parse(script, items, &error);
            ASSERT_TRUE(actions) << error.toStdString();
            // The file paths come from the items given to the parser, since the script refers to
            // them only as theList.
            PlistDict expected{{SK::kFilePathList, PlistArray(items.cbegin(), items.cend())},
                               {SK::kPrintOption, c.option},
                               {SK::kToPrinter, c.printer},
                               {SK::kProfileName, c.readProfile}};
            // A flag that is off must be missing from the arguments, not present as false.
            for (size_t i = 0; i < c.flags.size(); ++i) {
                if (c.flags[i])
                    expected.insert(Platform::kDropFilesFlagTerms[i].key, true);
            }
            // Asserted because both elements are used next: first the activation, then the drop
            // command, for the same application.
            ASSERT_EQ(actions->size(), 2u);
            EXPECT_EQ((*actions)[0], (ScriptAction{ScriptAction::Kind::Activate, u"/opt/Apps/Sample.app"_s, {}, true}));
            EXPECT_EQ((*actions)[1], (ScriptAction{ScriptAction::Kind::Command, u"/opt/Apps/Sample.app"_s,
                                                   ScriptCommand::dropFiles(expected), true}));
        }
    }
}

} // namespace
