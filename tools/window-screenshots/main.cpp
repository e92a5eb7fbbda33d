// window-screenshots <application bundle> <output folder> <document>...
// Renders the option window (tab style) on the first document with each of its panes selected and
// in tree style (a nested tab of a pane selected in the tree), the Save Favorite sheet, the
// destination chooser and the destination editor over it, the print-order window on all of the
// documents, the favorites manager with one saved favorite, the progress window sending the first,
// the preferences window and the add-destination window's print-server form, each to a PNG file in
// the output folder. The language and the scale are the process's own (LANG, QT_SCALE_FACTOR).
#include "Common/AppPreference.h"
#include "Common/StringExtensions.h"
#include "Common/Windows/PrintOrderWinController.h"
#include "FernLoft/Windows/AddDestinationController.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernLoft/Windows/HttpAuthWinController.h"
#include "FernLoft/Windows/PreferenceWinController.h"
#include "FernQuill/Windows/FavoriteWindowController.h"
#include "FernQuill/Windows/FernQuillAppDelegate.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/ProgressWinController.h"
#include "FernQuill/Windows/SaveFavoriteWindowController.h"
#include "Platform/Bundle.h"
#include "Platform/Windows/PlatformWindows.h"
#include "tools/support/WindowPicture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QTabWidget>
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

// One picture of the option window for each pane, named by the pane's key.
bool saveEachPane(QWidget* window, const QDir& out)
{
    auto* tabs = window->findChild<QTabWidget*>(u"_tabView"_s);
    if (!tabs)
        return false;
    bool ok = true;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        const QString key = tabs->widget(i)->objectName().replace(u'+', u'-');
        ok = saveWindowPicture(window, out.filePath(u"option-window-"_s + key + u".png"_s)) && ok;
    }
    tabs->setCurrentIndex(0);
    return ok;
}

// The sheets over the option window; the chooser's sheet opens the destination editor from its
// Add button, which runs modally until it is cancelled.
bool saveSheets(QWidget* window, const QDir& out)
{
    SaveFavoriteWindowController& favorite = SaveFavoriteWindowController::sharedInstance();
    favorite.showSheet(
        window, [](SaveFavoriteWindowController&) {}, QString(), QString());
    bool ok = saveWindowPicture(favorite.window(), out.filePath(u"save-favorite-sheet.png"_s));
    favorite.sheetCancel();

    ChooserSheetConroller& chooser = ChooserSheetConroller::sharedInstance();
    chooser.showSheet(window, [] {});
    ok = saveWindowPicture(chooser.window(), out.filePath(u"chooser-sheet.png"_s)) && ok;
    HttpAuthWinController& editor = HttpAuthWinController::sharedInstance();
    QTimer::singleShot(0, [&] {
        ok = saveWindowPicture(editor.window(), out.filePath(u"destination-editor.png"_s)) && ok;
        editor.cancelButton();
    });
    chooser.addHttpNode();
    chooser.sheetCancel();
    return ok;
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
    bool ok = saveWindowPicture(options.window(), out.filePath(u"option-window.png"_s));
    chooseViewStyle(options, OptionWinController::kViewStyleTree);
    auto* outline = options.window()->findChild<QTreeView*>(u"_outlineView"_s);
    const QModelIndex pane = outline->model()->index(1, 0);
    outline->expandAll();
    outline->setCurrentIndex(outline->model()->index(1, 0, pane));
    ok = saveWindowPicture(options.window(), out.filePath(u"option-window-tree.png"_s)) && ok;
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
    bool ok = saveEachPane(options.window(), out);
    ok = saveSheets(options.window(), out) && ok;
    ok = saveInBothStyles(options, out) && ok;

    AppPreference::sharedInstance().saveFavoriteOnFavoriteDirectory(
        u"Weekly report"_s, u"Duplex, stapled"_s, Platform::PlistDict{{u"Copies"_s, Platform::PlistValue(u"2"_s)}});
    FavoriteWindowController& favorites = FavoriteWindowController::sharedInstance();
    favorites.showSheet(options.window(), QString(), {});
    ok = saveWindowPicture(favorites.window(), out.filePath(u"favorites-manager.png"_s)) && ok;
    favorites.sheetCancel();

    PrintOrderWinController& order = PrintOrderWinController::sharedInstance();
    QTimer::singleShot(0, [&] {
        ok = saveWindowPicture(order.window(), out.filePath(u"print-order-window.png"_s)) && ok;
        order.clickedOK();
    });
    order.modalWindow(
        options.window(), [](int) {}, documents);

    ProgressWinController& progress = ProgressWinController::sharedInstance();
    progress.showCaption(documents.first(), TaskController::kCaptionFile);
    progress.showCaption(SizeToString(quint64(QFileInfo(documents.first()).size())), TaskController::kCaptionSize);
    progress.showProgress(42, 101, false, false);
    ok = saveWindowPicture(progress.window(), out.filePath(u"progress-window.png"_s)) && ok;

    PreferenceWinController& preferences = PreferenceWinController::sharedInstance();
    preferences.showWindow();
    ok = saveWindowPicture(preferences.window(), out.filePath(u"preferences-window.png"_s)) && ok;
    AddDestinationController& adding = AddDestinationController::sharedInstance();
    adding.showWindow();
    adding._selectTab(u"AddDestinationByHttp"_s);
    ok = saveWindowPicture(adding.window(), out.filePath(u"add-destination-window.png"_s)) && ok;
    // The window's workers hand their results to the event loop, which must still run then.
    QElapsedTimer workers;
    workers.start();
    while (AddDestinationController::runningWorkers() > 0 && workers.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return ok ? 0 : 1;
}
