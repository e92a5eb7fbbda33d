/*
 * Starts the application, or passes its file arguments to a copy that is already running and
 * exits. The hand-over is tried before listening, and once more if another copy took the endpoint
 * in between. The launch files are then opened one by one, and the handler for script commands is
 * set only after launching has finished, just before the event loop starts.
 */
#include "Common/ApplicationStart.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/Windows/FernQuillAppDelegate.h"
#include "Platform/ApplicationEndpoint.h"
#include "Platform/Bundle.h"
#include "Platform/EndpointClient.h"
#include "Platform/Log.h"
#include "Platform/TerminationSignal.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using Platform::ApplicationEndpoint;
using Platform::EndpointClient;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!startApplication(u"FernQuill"_s))
        return 1;
    const QString bundlePath = Platform::Bundle::mainBundle().bundlePath();
    // The first argument is the program itself; the rest are taken as files to open.
    const QStringList paths = app.arguments().mid(1);
    if (EndpointClient::handOverToRunningCopy(bundlePath, paths))
        return 0;
    ApplicationEndpoint endpoint(bundlePath);
    switch (endpoint.listen()) {
    case ApplicationEndpoint::ListenResult::Listening:
        break;
    case ApplicationEndpoint::ListenResult::AnotherCopyRunning:
        // The other copy started between the hand-over and the listen.
        return EndpointClient::handOverToRunningCopy(bundlePath, paths) ? 0 : 1;
    case ApplicationEndpoint::ListenResult::Failed:
        Platform::Log::line(u"##### no application endpoint; opens from other processes are not taken"_s);
        break;
    }

    FernQuillAppDelegate delegate;
    // Declared after the delegate and so destroyed before it, which keeps the captured reference
    // valid.
    const Platform::TerminationSignal terminationSignals([&delegate] { delegate.terminateOnSignal(); });
    delegate.applicationWillFinishLaunching();
    for (const QString& path : paths) {
        delegate.applicationOpenFile(path);
        // A signal under a launch-time alert has ended the process already.
        if (delegate.isTerminating())
            return 0;
    }
    delegate.applicationDidFinishLaunching();
    endpoint.setHandler([&delegate](const Platform::ScriptCommand& command) { delegate.handleScriptCommand(command); });
    Platform::Log::line(AppKeys::kLogListening);
    return app.exec();
}
