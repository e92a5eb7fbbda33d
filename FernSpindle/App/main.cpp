#include "Common/Windows/ApplicationLaunch.h"
#include "FernSpindle/FernSpindleController.h"
#include "FernSpindle/LauncherKeys.h"
#include "Platform/Log.h"
#include "Platform/Windows/PlatformWindows.h"

#include <QApplication>
#include <QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Platform::installWindows();
    // Every argument is a document, as if opened on the application.
    const QStringList paths = app.arguments().mid(1);
    ApplicationLaunch launch(u"FernSpindle"_s, paths);
    if (const std::optional<int> status = launch.settle())
        return *status;

    FernSpindleController controller;
    launch.catchTerminationSignals([&controller] { controller.terminateOnSignal(); });
    controller.awakeFromNib();
    controller.applicationWillFinishLaunching();
    controller.window()->show();
    Platform::Log::line(LauncherKeys::kLogWindowShown);
    if (!paths.isEmpty())
        controller.applicationOpenFiles(paths);
    // The endpoint logs why it cannot listen; the launcher goes on without it.
    return launch.exec(
        [&controller](const Platform::ScriptCommand& command) { return controller.handleScriptCommand(command); }, {},
        LauncherKeys::kLogListening);
}
