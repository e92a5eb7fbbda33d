/*
 * Runs the program from command line to event loop. The arguments are parsed once before Qt
 * starts, for the usage line, and again afterwards for everything else. The launch object may then
 * end the process early with a status; otherwise the delegate opens the named files between its
 * two launch steps, and the loop feeds it script commands.
 */
#include "Common/Windows/ApplicationLaunch.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/CommandLine.h"
#include "FernQuill/Windows/FernQuillAppDelegate.h"
#include "Platform/Windows/PlatformWindows.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    // Asked for alone, the usage line needs no window system, so it is given before Qt starts.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (const CommandLine early = CommandLine::parse(rawArguments); early.action == CommandLine::Action::Help)
        return early.printUsage(u"FernQuill"_s);
    QApplication app(argc, argv);
    Platform::installWindows();
    // QApplication has by now removed the options it handles itself, such as -platform, so only
    // this second parse can judge the remaining arguments. mid(1) drops the program name.
    const CommandLine commandLine = CommandLine::parse(app.arguments().mid(1));
    if (commandLine.action != CommandLine::Action::Run)
        return commandLine.printUsage(u"FernQuill"_s);
    const QStringList& paths = commandLine.paths;
    ApplicationLaunch launch(u"FernQuill"_s, paths);
    if (const std::optional<int> status = launch.settle())
        return *status;

    FernQuillAppDelegate delegate;
    // The handler keeps a reference to delegate, so delegate must exist first.
    launch.catchTerminationSignals([&delegate] { delegate.terminateOnSignal(); });
    delegate.applicationWillFinishLaunching();
    for (const QString& path : paths) {
        delegate.applicationOpenFile(path);
        // A signal under a launch-time alert has ended the process already.
        if (delegate.isTerminating())
            return 0;
    }
    delegate.applicationDidFinishLaunching();
    return launch.exec(
        [&delegate](const Platform::ScriptCommand& command) { return delegate.handleScriptCommand(command); },
        [&delegate](const QString& reason) { delegate.applicationEndpointFailed(reason); }, AppKeys::kLogListening);
}
