/*
 * Sorts the arguments into document paths and options in one pass and, for a help request or an
 * unknown option, prints the text and gives the exit code.
 */
#include "FernQuill/CommandLine.h"

#include <cstdio>

using namespace Qt::StringLiterals;

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (optionsEnded || !argument.startsWith(u'-')) {
            result.paths << argument;
        } else if (argument == u"--"_s) {
            optionsEnded = true;
        } else if (argument == u"--help"_s) {
            result.action = Action::Help;
        } else {
            // A fresh result drops the paths and any --help seen so far, so "a.pdf --help -x" is a
            // usage error for "-x"; a lone "-" ends here too.
            return {Action::UsageError, {}, argument};
        }
    }
    // Help may come before or after paths, and paths belong to Run alone.
    if (result.action == Action::Help)
        result.paths.clear();
    return result;
}

QString CommandLine::usageLine(const QString& programName)
{
    return u"usage: "_s + programName + u" [--help] [--] [file ...]"_s;
}

int CommandLine::printUsage(const QString& programName) const
{
    if (action == Action::Help) {
        std::fputs((usageLine(programName) + u'\n').toLocal8Bit().constData(), stdout);
        return 0;
    }
    const QString text =
        programName + u": unknown option \""_s + badOption + u"\"\n"_s + usageLine(programName) + u'\n';
    std::fputs(text.toLocal8Bit().constData(), stderr);
    return kExitUsage;
}
