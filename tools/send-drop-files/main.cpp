// send-drop-files [options] <application bundle> <file>...
// Sends one "drop files" command with the files and the options to the running copy of the
// application bundle, starting it when it is not running, and prints the application's verdict:
// "status: accepted" or "status: refused", then "message: ..." when it says more (why it refused,
// which paths it did not take, why it could not be started). Exit code 0 when the application
// accepted the command, 1 when it did not, 2 on a usage error.
#include "Platform/ScriptCommand.h"
#include "Platform/ScriptRunner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

void addOptions(QCommandLineParser& parser)
{
    for (const DropFilesTerm& term : kDropFilesTextTerms)
        parser.addOption({term.term, u"The \""_s + term.key + u"\" argument."_s, u"text"_s});
    for (const DropFilesTerm& term : kDropFilesFlagTerms)
        parser.addOption({term.term, u"Sets \""_s + term.key + u"\"."_s});
    parser.addPositionalArgument(u"application"_s, u"The application bundle (.app) to send to."_s);
    parser.addPositionalArgument(u"files"_s, u"The files to drop."_s, u"<file>..."_s);
}

PlistDict argumentsFrom(const QCommandLineParser& parser, const QStringList& files)
{
    PlistArray paths;
    for (const QString& file : files)
        paths.emplace_back(QFileInfo(file).absoluteFilePath());
    PlistDict arguments{{ScriptCommandKeys::kFilePathList, paths}};
    for (const DropFilesTerm& term : kDropFilesTextTerms) {
        if (parser.isSet(term.term))
            arguments.insert(term.key, parser.value(term.term));
    }
    for (const DropFilesTerm& term : kDropFilesFlagTerms) {
        if (parser.isSet(term.term))
            arguments.insert(term.key, true);
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Sends one \"drop files\" command to a running copy of an application."_s);
    parser.addHelpOption();
    addOptions(parser);
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (positional.size() < 2) {
        err << parser.helpText();
        return kExitUsage;
    }
    const QString bundlePath = QFileInfo(positional.first()).absoluteFilePath();
    const ScriptRunner::Outcome outcome =
        ScriptRunner::tell(bundlePath, ScriptCommand::dropFiles(argumentsFrom(parser, positional.mid(1))));
    if (!outcome.succeeded) {
        err << "status: refused\nmessage: " << outcome.errorMessage << '\n';
        return kExitRefused;
    }
    out << "status: accepted\n";
    if (!outcome.message.isEmpty())
        out << "message: " << outcome.message << '\n';
    return 0;
}
