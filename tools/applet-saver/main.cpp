// applet-saver <application bundle> <destination text> <applet path> <document>
// Saves an applet with direct print through the option window offscreen, as a user would: the
// window is shown for the document and the destination, "Save Applet" is clicked, and the save panel is answered
// with the path after both of its boxes are ticked. Ends once the applet's launcher file is in
// place (scripts/demo --applet).
#include "FernQuill/Windows/FernQuillAppDelegate.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "Platform/Bundle.h"
#include "Platform/Panels.h"
#include "Platform/ScriptCommand.h"
#include "Platform/Windows/PlatformWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <QWidget>

using namespace Qt::StringLiterals;
namespace SK = Platform::ScriptCommandKeys;

namespace {

constexpr int kWaitMs = 30'000;

// Runs the event loop until done() or the limit.
bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < kWaitMs) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return done();
}

void tick(const Platform::SavePanelRequest& request, const QString& name)
{
    if (auto* box = request.accessoryView->findChild<QCheckBox*>(name); box && !box->isChecked())
        box->click();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Platform::installWindows();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        QTextStream(stderr) << "usage: applet-saver <application bundle> <destination text> <applet path> <document>\n";
        return 2;
    }
    Platform::Bundle::setMainBundlePath(arguments.at(1));
    const QString applet = QFileInfo(arguments.at(3)).absoluteFilePath();
    Platform::Panels::setSaveResponder([&](const Platform::SavePanelRequest& request) {
        tick(request, u"_isPrintWithoutSettingsWindow"_s);
        tick(request, u"_isPassPrintOrderDlg"_s);
        return std::optional<QString>(applet);
    });

    FernQuillAppDelegate delegate([] {});
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    delegate.doScriptCommand(
        Platform::PlistDict{{SK::kFilePathList, Platform::PlistArray{QFileInfo(arguments.at(4)).absoluteFilePath()}},
                            {SK::kToPrinter, arguments.at(2)}});
    OptionWinController& options = OptionWinController::sharedInstance();
    if (!waitUntil([&] { return options.isShown(); }))
        return 1;
    options.window()->findChild<QAbstractButton*>(u"_saveAppletButton"_s)->click();
    const QFileInfo info(applet);
    const QString launcher = info.absolutePath() + u'/' + info.completeBaseName() + u".desktop"_s;
    if (!waitUntil([&] { return QFileInfo::exists(launcher); }))
        return 1;
    QTextStream(stdout) << "applet-saver: saved the applet; its launcher file: " << launcher << '\n';
    // The document shown is not printed here.
    options.cancelButton();
    return 0;
}
