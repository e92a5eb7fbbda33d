#include "Common/ApplicationStart.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/CommandLine.h"
#include "FernQuill/Windows/FernQuillAppDelegate.h"
#include "Platform/ApplicationEndpoint.h"
#include "Platform/Bundle.h"
#include "Platform/EndpointClient.h"
#include "Platform/Log.h"
#include "Platform/TerminationSignal.h"
#include "Platform/Windows/PlatformWindows.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using Platform::ApplicationEndpoint;
using Platform::EndpointClient;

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
    const CommandLine commandLine = CommandLine::parse(app.arguments().mid(1));
    if (commandLine.action != CommandLine::Action::Run)
        return commandLine.printUsage(u"FernQuill"_s);
    if (!startApplication(u"FernQuill"_s))
        return 1;
    const QString bundlePath = Platform::Bundle::mainBundle().bundlePath();
    const QStringList& paths = commandLine.paths;
    if (EndpointClient::handOverToRunningCopy(bundlePath, paths))
        return 0;
    ApplicationEndpoint endpoint(bundlePath);
    const ApplicationEndpoint::ListenResult listened = endpoint.listen();
    if (listened == ApplicationEndpoint::ListenResult::AnotherCopyRunning)
        // The other copy started between the hand-over and the listen.
        return EndpointClient::handOverToRunningCopy(bundlePath, paths) ? 0 : 1;
    // A copy started to take a command ends when it cannot listen; its starter tells why.
    if (endpoint.reportToStarter() && !endpoint.isListening())
        return 1;

    FernQuillAppDelegate delegate;
    const Platform::TerminationSignal terminationSignals([&delegate] { delegate.terminateOnSignal(); });
    delegate.applicationWillFinishLaunching();
    for (const QString& path : paths) {
        delegate.applicationOpenFile(path);
        // A signal under a launch-time alert has ended the process already.
        if (delegate.isTerminating())
            return 0;
    }
    delegate.applicationDidFinishLaunching();
    if (!endpoint.isListening())
        delegate.applicationEndpointFailed(endpoint.errorString());
    endpoint.setHandler(
        [&delegate](const Platform::ScriptCommand& command) { return delegate.handleScriptCommand(command); });
    Platform::Log::line(AppKeys::kLogListening);
    return app.exec();
}
