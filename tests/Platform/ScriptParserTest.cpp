/*
 * Checks that the script reader accepts two script shapes, a launcher's tell block and a saved
 * applet's open handler, and refuses other input with an exact message. The builders write such
 * scripts as text; two helpers pass them to ScriptParser::parse and hand back the actions or the
 * error, so a test states its input and its result. No application is started: actions are
 * compared as values. The last tests hold the limits on value size, list length and nesting, which
 * a script of a few lines could otherwise pass by doubling a value.
 */
#include "Platform/ScriptParser.h"

#include "Platform/AppleScriptString.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace SK = ScriptCommandKeys;

namespace {

// Quotes a text for a script, so that quotes and backslashes in it stay part of the value when the
// parser reads it back.
QString lit(const QString& text)
{
    return AppleScriptString::literal(text);
}

// The launcher's hand-over script: the list file first, then the documents.
QString launcherScript(const QString& application, const QStringList& paths)
{
    QString script = u"tell application "_s + lit(application) + u"\nopen { "_s;
    // The comma goes in front of each item but the first: /x and /y give { POSIX file "/x",POSIX
    // file "/y"}, and a single path gets no comma.
    for (qsizetype i = 0; i < paths.size(); ++i)
        script += (i ? u",POSIX file "_s : u"POSIX file "_s) + lit(paths[i]);
    return script + u"}\nend tell\n"_s;
}

// A saved applet's script, line by line with CR line ends; the flags joined as "with a",
// "with a and b", "with a , b and c".
QString appletScript(const QString& application, const QString& profile, const QString& printer, const QString& option,
                     const QStringList& flags)
{
    // The test for the first flag comes first, so a lone flag, which is also the last, gets
    // "with". No flags leave the text empty.
    QString flagText;
    for (qsizetype i = 0; i < flags.size(); ++i)
        flagText += (i == 0 ? u" with "_s : i == flags.size() - 1 ? u" and "_s : u" , "_s) + flags[i];
    const QStringList lines = {
        u"on open (theList)"_s,
        u""_s,
        u"\tset theProfile to "_s + lit(profile),
        u"\tset thePrinter to "_s + lit(printer),
        u"\tset theTabIndex to 0"_s,
        u"\tset theOption to \"\""_s,
        u"\tset theOption to theOption & "_s + lit(option),
        u"\tignoring application responses"_s,
        u"\tset thisItemList to {}"_s,
        u"\trepeat with thisObj in theList"_s,
        u"\t\tset end of thisItemList to thisObj as alias"_s,
        u"\tend repeat"_s,
        u"\ttell application "_s + lit(application),
        u"\t\tactivate"_s,
        u"\t\tdrop files every item of thisItemList option theOption printer thePrinter profile theProfile "
        u"currentTab theTabIndex"_s +
            flagText,
        u"\tend tell"_s,
        u"\tend ignoring"_s,
        u""_s,
        u"end open"_s,
    };
    return lines.join(u'\r') + u'\r';
}

// Reads a script that must be accepted. A refusal fails the test with the parser's message but
// still returns an empty list, so a size check before indexing has to be an ASSERT.
std::vector<ScriptAction> parsed(const QString& script, const QStringList& items = {})
{
    QString error;
    const std::optional<std::vector<ScriptAction>> actions = ScriptParser::parse(script, items, &error);
    EXPECT_TRUE(actions.has_value()) << error.toStdString();
    return actions.value_or(std::vector<ScriptAction>());
}

// Reads a script that must be refused and returns the parser's message; if it is accepted, the
// failure shows the script.
QString parseError(const QString& script, const QStringList& items = {})
{
    QString error;
    EXPECT_FALSE(ScriptParser::parse(script, items, &error).has_value()) << script.toStdString();
    return error;
}

TEST(ScriptParser, LauncherHandOverOpensTheListFileThenTheDocuments)
{
    const QString app = u"/Apps/FernHarbour.app/Contents/Resources/VK FernHarbour for Sample.app"_s;
    // The comma and the brace in the last name would end the item or the list if the parser looked
    // for them inside a literal.
    const QStringList paths = {u"/var/tmp/__QORA_PRINTER_LIST__202403051407094"_s, u"/docs/a \"quoted\" name.pdf"_s,
                               u"/docs/back\\slash, comma}.pdf"_s};
    const std::vector<ScriptAction> actions = parsed(launcherScript(app, paths));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, ScriptAction::Kind::Command);
    EXPECT_EQ(actions[0].application, app);
    EXPECT_FALSE(actions[0].ignoringResponses);
    EXPECT_EQ(actions[0].command, ScriptCommand::open(paths));
    // Plain literals in the list are read the same way.
    EXPECT_EQ(parsed(u"tell application \"/A.app\" \n open {\"/x\", \"/y\"}\nend tell"_s)[0].command,
              ScriptCommand::open({u"/x"_s, u"/y"_s}));
}

TEST(ScriptParser, AppletHandlerDropsTheItemsWithItsSettings)
{
    const QString option = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                           u"\t<key>Q\\Tag</key>\n\t<string>a \"b\"</string>\n</dict>\n</plist>\n"_s;
    const QString printer = u"http\t192.0.2.7:8080\tprinter \"one\""_s;
    const QStringList items = {u"/home/u/a.pdf"_s, u"/home/u/b \"c\".ps"_s};
    const struct {
        const char* name;
        QStringList flags;
        QStringList keys;
    } cases[] = {
        {"no flag", {}, {}},
        {"one", {u"direct"_s}, {SK::kIsPrintWithoutDlg}},
        {"two", {u"useServerSettings"_s, u"direct"_s}, {SK::kIsUseServerSetting, SK::kIsPrintWithoutDlg}},
        {"three",
         {u"writeToFile"_s, u"applyToAllFiles"_s, u"passPrintOrderDlg"_s},
         {SK::kIsWriteToFile, SK::kIsSameSettingForNext, SK::kIsPassPrintOrderDlg}},
        {"all",
         {u"useServerSettings"_s, u"writeToFile"_s, u"applyToAllFiles"_s, u"direct"_s, u"passPrintOrderDlg"_s},
         {SK::kIsUseServerSetting, SK::kIsWriteToFile, SK::kIsSameSettingForNext, SK::kIsPrintWithoutDlg,
          SK::kIsPassPrintOrderDlg}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ScriptAction> actions = parsed(
            appletScript(u"home:u:Apps:Sample.app:"_s, u"My \"best\" profile"_s, printer, option, c.flags), items);
        // The dictionary must match exactly: the tab index is read from the script but adds no
        // entry, and a flag that is not given is left out, not stored as false.
        PlistDict expected{{SK::kFilePathList, PlistArray(items.cbegin(), items.cend())},
                           {SK::kPrintOption, option},
                           {SK::kToPrinter, printer},
                           {SK::kProfileName, u"My \"best\" profile"_s}};
        for (const QString& key : c.keys)
            expected.insert(key, true);
        ASSERT_EQ(actions.size(), 2u);
        // The activate line becomes an action of its own, ahead of the drop and with an empty
        // command. The path home:u:Apps:Sample.app: has already become a slash path, and the final
        // true comes from the ignoring block around both.
        EXPECT_EQ(actions[0], (ScriptAction{ScriptAction::Kind::Activate, u"/home/u/Apps/Sample.app"_s, {}, true}));
        EXPECT_EQ(actions[1], (ScriptAction{ScriptAction::Kind::Command, u"/home/u/Apps/Sample.app"_s,
                                            ScriptCommand::dropFiles(expected), true}));
    }
}

TEST(ScriptParser, AnOpenHandlerWithoutItemsDoesNothing)
{
    // The script names a valid application and has an activate line, yet without items not even
    // that start is returned.
    EXPECT_TRUE(parsed(appletScript(u"a:B.app:"_s, u""_s, u""_s, u""_s, {})).empty());
}

TEST(ScriptParser, ApplicationPaths)
{
    // An empty path means the reference is refused. In colon paths the two separators trade
    // places, so home:a/b:A.app: is the folder a:b under /home, and the colon at the end is
    // optional. A bare name, a colon at the start, an empty part and a part of two dots are
    // refused.
    const struct {
        QString reference;
        QString path;
    } cases[] = {
        {u"/Apps/A.app"_s, u"/Apps/A.app"_s},
        {u"/Apps//A.app/"_s, u"/Apps/A.app"_s},
        {u"home:u:A.app:"_s, u"/home/u/A.app"_s},
        {u"home:u:A.app"_s, u"/home/u/A.app"_s},
        {u"home:a/b:A.app:"_s, u"/home/a:b/A.app"_s},
        {u"A.app"_s, u""_s},
        {u":relative:A.app"_s, u""_s},
        {u"home::A.app"_s, u""_s},
        {u"home:..:etc:A.app"_s, u""_s},
        {u""_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptParser::applicationPath(c.reference), c.path) << c.reference.toStdString();
}

TEST(ScriptParser, RefusesEverythingElse)
{
    // Syntax errors count characters from one. The words before the literal take 17, so a broken
    // literal is reported at 18, its opening quote, even if the bad escape stands further in. In
    // the stray case the literal ends at 25, a space follows, and the dash is 27.
    const struct {
        const char* name;
        QString script;
        QString error;
    } cases[] = {
        {"application by name", u"tell application \"Finder\"\nactivate\nend tell"_s,
         u"Can't get application \"Finder\"."_s},
        {"unknown statement", u"tell application \"/A.app\"\ndo shell script \"rm -rf ~\"\nend tell"_s,
         u"Expected a statement but found \"do\"."_s},
        {"command outside tell", u"open {\"/x\"}"_s, u"\"open\" needs an application to tell."_s},
        {"nested tell", u"tell application \"/A.app\"\ntell application \"/B.app\"\nend tell\nend tell"_s,
         u"A tell block inside another is not supported."_s},
        {"unterminated literal", u"tell application \"/A.app\nend tell"_s, u"Syntax error at character 18."_s},
        {"foreign escape", u"tell application \"/A\\n.app\"\nend tell"_s, u"Syntax error at character 18."_s},
        {"stray character", u"tell application \"/A.app\" -- comment"_s, u"Syntax error at character 27."_s},
        {"missing end", u"tell application \"/A.app\"\nactivate\n"_s,
         u"Expected \"end tell\" but found end of script."_s},
        {"two statements on a line", u"tell application \"/A.app\"\nactivate activate\nend tell"_s,
         u"Expected end of line but found \"activate\"."_s},
        {"undefined variable", u"tell application \"/A.app\"\nopen theFiles\nend tell"_s,
         u"The variable theFiles is not defined."_s},
        {"flag not ours", u"tell application \"/A.app\"\ndrop files {\"/x\"} with everything\nend tell"_s,
         u"Expected a \"drop files\" flag but found \"everything\"."_s},
        {"parameter twice", u"tell application \"/A.app\"\ndrop files {} option \"a\" option \"b\"\nend tell"_s,
         u"The parameter \"option\" is given twice."_s},
        {"text parameter not a text", u"tell application \"/A.app\"\ndrop files {} printer {}\nend tell"_s,
         u"A text was expected."_s},
        {"integer joined", u"set x to 1 & \"a\""_s, u"Can't join these values."_s},
        {"after the handler", u"on open (x)\nend open\nactivate"_s,
         u"Expected end of script but found \"activate\"."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseError(c.script, {u"/dropped"_s}), c.error);
    }
}

TEST(ScriptParser, ValuesCannotGrowWithoutBound)
{
    // The text has 32 characters and would double 30 times, to about 34 billion. The parser must
    // refuse on the way, since the full text would take 64 GiB at two bytes a character.
    QString script = u"set x to \"0123456789abcdef0123456789abcdef\"\n"_s;
    for (int i = 0; i < 30; ++i)
        script += u"set x to x & x\n"_s;
    EXPECT_EQ(parseError(script), u"The value is too large."_s);
}

// A list of empty texts holds few characters but costs memory by its items.
TEST(ScriptParser, ListsCannotGrowPastTheItemCap)
{
    // Starts with one item, so the result has 2^times items: 65,536 for 16 and 1,048,576 for 20.
    const auto doubled = [](int times) {
        QString script = u"set x to {\"\"}\n"_s;
        for (int i = 0; i < times; ++i)
            script += u"set x to x & x\n"_s;
        return script;
    };
    // One item is there before the loop adds kMaxValueItems more, which puts the literal exactly
    // one past the cap.
    QString literal = u"set x to {\"\""_s;
    for (qsizetype i = 1; i <= ScriptParser::kMaxValueItems; ++i)
        literal += u",\"\""_s;
    literal += u'}';
    const QString tooLarge = u"The value is too large."_s;
    const struct {
        const char* name;
        QString script;
        QString error;
    } cases[] = {
        {"doubled to a million items", doubled(20), tooLarge},
        {"a literal one item past the cap", literal, tooLarge},
        {"dropped items gathered past the cap",
         u"on open (l)\nset t to {}\nrepeat with i in l\nset end of t to i as alias\nend repeat\n"
         u"repeat with i in l\nset end of t to i as alias\nend repeat\nend open"_s,
         u"The list is too large."_s},
    };
    // One repeat loop stays within the cap and the second passes it: a cap of 100 would give 51
    // items, and 102 after both loops. Appending with "set end of" has an error text of its own.
    const QStringList dropped(ScriptParser::kMaxValueItems / 2 + 1, u"/d"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseError(c.script, dropped), c.error);
    }
    QString error;
    EXPECT_TRUE(ScriptParser::parse(doubled(16), {}, &error)) << "65,536 items are within the cap";
}

TEST(ScriptParser, NestingHasALimit)
{
    const auto nested = [](const QString& open, int levels, const QString& inner, const QString& close) {
        return open.repeated(levels) + inner + close.repeated(levels);
    };
    const QString set = u"set x to "_s;
    const int limit = ScriptParser::kMaxNesting;
    // Blocks, lists and "every item of" share one count. The list at the centre takes a level too,
    // so limit - 1 prefixes reach the limit and limit prefixes pass it; limit - 1 blocks around
    // {{}} make limit + 1. The forty thousand brackets are never closed, so the nesting error must
    // come before one about a missing brace.
    const struct {
        const char* name;
        QString script;
        QString error; // empty: the script is read
    } cases[] = {
        {"ignoring blocks at the limit",
         nested(u"ignoring application responses\n"_s, limit, {}, u"end ignoring\n"_s),
         {}},
        {"ignoring blocks past the limit",
         nested(u"ignoring application responses\n"_s, limit + 1, {}, u"end ignoring\n"_s),
         u"The script nests too deeply."_s},
        {"every item of at the limit", set + nested(u"every item of "_s, limit - 1, u"{\"a\"}"_s, {}), {}},
        {"every item of past the limit", set + nested(u"every item of "_s, limit, u"{\"a\"}"_s, {}),
         u"The script nests too deeply."_s},
        {"lists past the limit", set + nested(u"{"_s, limit + 1, {}, u"}"_s), u"The script nests too deeply."_s},
        {"forty thousand open lists", set + nested(u"{"_s, 40'000, {}, {}), u"The script nests too deeply."_s},
        {"blocks and lists together",
         nested(u"ignoring application responses\n"_s, limit - 1, u"set x to {{}}\n"_s, u"end ignoring\n"_s),
         u"The script nests too deeply."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const bool read = ScriptParser::parse(c.script, {}, &error).has_value();
        // A script that is read must also leave the error empty.
        EXPECT_EQ(read, c.error.isEmpty());
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
