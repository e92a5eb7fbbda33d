// window-screenshots <application bundle> <output folder> <document>...
// Renders the option window on the first document in tab style and in tree style (a nested tab of
// a pane selected in the tree), the print-order window on all of them and the progress window
// sending the first, each to a PNG file in the output folder.
#include "Common/Windows/PrintOrderWinController.h"
#include "FernQuill/Windows/FernQuillAppDelegate.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/ProgressWinController.h"
#include "Platform/Bundle.h"
#include "Platform/Windows/PlatformWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QTreeView>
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

void chooseViewStyle(OptionWinController& options, int style)
{
    auto* popup = options.window()->findChild<QComboBox*>(u"_viewStyle"_s);
    popup->setCurrentIndex(popup->findData(style));
    options.setupViewStylePopupButton();
}

// The tab style, then the tree style with the second entry below the second pane chosen.
bool saveInBothStyles(OptionWinController& options, const QDir& out)
{
    chooseViewStyle(options, OptionWinController::kViewStyleTabs);
    bool ok = save(options.window(), out.filePath(u"option-window.png"_s));
    chooseViewStyle(options, OptionWinController::kViewStyleTree);
    auto* outline = options.window()->findChild<QTreeView*>(u"_outlineView"_s);
    const QModelIndex pane = outline->model()->index(1, 0);
    outline->expandAll();
    outline->setCurrentIndex(outline->model()->index(1, 0, pane));
    ok = save(options.window(), out.filePath(u"option-window-tree.png"_s)) && ok;
    return ok;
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
    bool ok = saveInBothStyles(options, out);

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
    return ok ? 0 : 1;
}
