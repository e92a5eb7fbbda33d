// window-screenshots <application bundle> <output folder> <document>...
// Renders the option window (tab style) on the first document, the print-order window on all of
// them, the progress window sending the first, the preferences window and the add-destination
// window's print-server form, each to a PNG file in the output folder.
#include "Common/Windows/PrintOrderWinController.h"
#include "FernLoft/Windows/AddDestinationController.h"
#include "FernLoft/Windows/PreferenceWinController.h"
#include "FernQuill/Windows/FernQuillAppDelegate.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/ProgressWinController.h"
#include "Platform/Bundle.h"
#include "Platform/Windows/PlatformWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 30'000;

// Runs the event loop until the run shows the window.
bool waitUntilShown(const OptionWinController& options)
{
    QElapsedTimer timer;
    timer.start();
    while (!options.isShown() && timer.elapsed() < kWaitMs) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return options.isShown();
}

bool save(QWidget* window, const QString& path)
{
    window->show();
    QApplication::processEvents();
    const bool saved = window->grab().save(path);
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << '\n';
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Platform::installWindows();
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        QTextStream(stderr) << "usage: window-screenshots <application bundle> <output folder> <document>...\n";
        return 2;
    }
    Platform::Bundle::setMainBundlePath(arguments.at(1));
    const QDir out(arguments.at(2));
    QStringList documents;
    for (const QString& document : arguments.mid(3))
        documents << QFileInfo(document).absoluteFilePath();

    FernQuillAppDelegate delegate([] {});
    delegate.applicationWillFinishLaunching();
    for (const QString& document : documents)
        delegate.applicationOpenFile(document);
    delegate.applicationDidFinishLaunching();
    OptionWinController& options = OptionWinController::sharedInstance();
    if (!waitUntilShown(options))
        return 1;
    bool ok = save(options.window(), out.filePath(u"option-window.png"_s));

    PrintOrderWinController& order = PrintOrderWinController::sharedInstance();
    QTimer::singleShot(0, [&] {
        ok = save(order.window(), out.filePath(u"print-order-window.png"_s)) && ok;
        order.clickedOK();
    });
    order.modalWindow(
        options.window(), [](int) {}, documents);

    ProgressWinController& progress = ProgressWinController::sharedInstance();
    progress.showCaption(documents.first(), TaskController::kCaptionFile);
    progress.showCaption(u"1.2 KB"_s, TaskController::kCaptionSize);
    progress.showProgress(42, 101, false, false);
    ok = save(progress.window(), out.filePath(u"progress-window.png"_s)) && ok;

    PreferenceWinController& preferences = PreferenceWinController::sharedInstance();
    preferences.showWindow();
    ok = save(preferences.window(), out.filePath(u"preferences-window.png"_s)) && ok;
    AddDestinationController& adding = AddDestinationController::sharedInstance();
    adding.showWindow();
    adding._selectTab(u"AddDestinationByHttp"_s);
    ok = save(adding.window(), out.filePath(u"add-destination-window.png"_s)) && ok;
    // The window's workers hand their results to the event loop, which must still run then.
    QElapsedTimer workers;
    workers.start();
    while (AddDestinationController::runningWorkers() > 0 && workers.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return ok ? 0 : 1;
}
