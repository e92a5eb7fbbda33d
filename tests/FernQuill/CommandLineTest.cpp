/*
 * Checks how command line arguments become an action, a list of paths and possibly a rejected
 * option, and what is printed for help and for an error. The parsing is tested with a table, the
 * output by capturing both standard streams.
 */
#include "FernQuill/CommandLine.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CommandLineTest, OptionsPathsAndTheEndOfOptions)
{
    using Action = CommandLine::Action;
    // A help request or an error drops the paths, even those that came before it. A lone dash
    // counts as an unknown option, and so does --help with a value. The first "--" is removed and
    // ends the options: everything after it is a path, including --help and a second "--".
    const struct {
        const char* name;
        QStringList arguments;
        Action action;
        QStringList paths;
        QString badOption;
    } cases[] = {
        {"nothing", {}, Action::Run, {}, {}},
        {"paths", {u"/d/a.pdf"_s, u"rel/b c.ps"_s}, Action::Run, {u"/d/a.pdf"_s, u"rel/b c.ps"_s}, {}},
        {"help", {u"--help"_s}, Action::Help, {}, {}},
        {"help among paths", {u"/d/a.pdf"_s, u"--help"_s}, Action::Help, {}, {}},
        {"unknown option", {u"--frobnicate"_s}, Action::UsageError, {}, u"--frobnicate"_s},
        {"short option", {u"/d/a.pdf"_s, u"-x"_s}, Action::UsageError, {}, u"-x"_s},
        {"a lone dash", {u"-"_s}, Action::UsageError, {}, u"-"_s},
        {"help with a value", {u"--help=1"_s}, Action::UsageError, {}, u"--help=1"_s},
        {"paths after the end of options",
         {u"--"_s, u"-a.pdf"_s, u"--help"_s, u"--"_s},
         Action::Run,
         {u"-a.pdf"_s, u"--help"_s, u"--"_s},
         {}},
        {"options before the end of options",
         {u"/d/a.pdf"_s, u"--"_s, u"-b.pdf"_s},
         Action::Run,
         {u"/d/a.pdf"_s, u"-b.pdf"_s},
         {}},
        {"a dash inside a name", {u"a-b.pdf"_s}, Action::Run, {u"a-b.pdf"_s}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine parsed = CommandLine::parse(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.paths, c.paths);
        // The rejected argument is kept whole, so --help=1 is reported with its value.
        EXPECT_EQ(parsed.badOption, c.badOption);
    }
}

TEST(CommandLineTest, UsageLineNamesTheEndOfOptions)
{
    EXPECT_EQ(CommandLine::usageLine(u"FernQuill"_s), u"usage: FernQuill [--help] [--] [file ...]"_s);
}

TEST(CommandLineTest, HelpGoesToStandardOutputAndAnErrorToStandardError)
{
    // Both streams are captured over both calls, so text sent to the wrong one would show up in
    // the comparisons.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // printUsage() prints and also returns the exit code for the parsed action.
    const int helpExit = CommandLine::parse({u"--help"_s}).printUsage(u"FernQuill"_s);
    const int errorExit = CommandLine::parse({u"--frobnicate"_s}).printUsage(u"FernQuill"_s);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(helpExit, 0);
    EXPECT_EQ(errorExit, CommandLine::kExitUsage);
    EXPECT_EQ(out, "usage: FernQuill [--help] [--] [file ...]\n");
    // An error names the option first and then repeats the usage line.
    EXPECT_EQ(err, "FernQuill: unknown option \"--frobnicate\"\nusage: FernQuill [--help] [--] [file ...]\n");
}

} // namespace
