#pragma once

#include "FernQuill/DocumentCollector.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlistValue.h"
#include "Platform/ScriptCommand.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QMainWindow;
class QAction;
class QMenuBar;
class QTimer;

// Time limits of quitting, in milliseconds; tests shorten them.
struct FernQuillAppDelegateLimits {
    // How long quitting waits for an aborted job's task to end its cancel.
    int quitWaitMs = 10'000;
    int quitPollMs = 50;
};

// The printing application's delegate (main thread only): builds and localises the menus,
// preloads the option panes in idle time, collects the documents that reach the application
// (opened at launch or later, chosen, or sent by a "drop files" command), starts one run of the
// option window per burst of documents, and owns the one quit path. One delegate at a time is
// registered; the class operations act on it and do nothing without one.
class FernQuillAppDelegate : public QObject {
    Q_OBJECT
public:
    // Seconds between two pane views loaded in idle time.
    static constexpr double kIdleTimerInterval = 0.01;
    // At most these many modal windows are closed when a signal ends the process.
    static constexpr int kMaxModalWindowsClosed = 16;

    using Limits = FernQuillAppDelegateLimits;
    // What ends the process once quitting is decided; tests record it instead.
    using Terminator = std::function<void()>;

    explicit FernQuillAppDelegate(Terminator terminator = {}, const Limits& limits = Limits());
    ~FernQuillAppDelegate() override;
    FernQuillAppDelegate(const FernQuillAppDelegate&) = delete;
    FernQuillAppDelegate& operator=(const FernQuillAppDelegate&) = delete;

    static FernQuillAppDelegate* sharedDelegate();
    // Quits when auto-quit is on and no run is under way or waiting and no job is queued.
    static void quitAppIfNeed();
    // The run's documents are handed over or abandoned; documents that waited start the next run.
    static void removeAllPathObjects();

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // Accepts one document; false (after an alert) for a missing path or a folder.
    bool applicationOpenFile(const QString& path);
    void applicationWillResignActive();
    // The one quit path of the menu and the main window: asks while a job is sent.
    void terminate();
    // SIGTERM and SIGINT: quits whatever is open, without asking.
    void terminateOnSignal();
    bool applicationShouldTerminate();
    void applicationWillTerminate();

    // "open" and "drop files" from the application endpoint, decided at once with the verdict for
    // the sender; what needs an alert is shown afterwards from the event loop. "open" is accepted
    // and its paths are taken from the event loop like opened documents (an alert per refused
    // one). "drop files" is refused, with a beep, while a run is under way, and without files;
    // otherwise every acceptable path joins the run with the command's arguments, and the
    // refused ones are named in the verdict's message and in one alert.
    Platform::ScriptCommand::Verdict handleScriptCommand(const Platform::ScriptCommand& command);
    Platform::ScriptCommand::Verdict doScriptCommand(const Platform::PlistDict& arguments);
    // The endpoint cannot listen: one alert with the reason, from the event loop; the
    // application goes on without it.
    void applicationEndpointFailed(const QString& reason);

    // Menu actions.
    void about();
    void chooseFiles();
    // Shows the shared preferences window.
    void _showPreferencePanel();
    void _showPrintServerSettingFolder();
    bool validateMenuItem(const QString& action) const;

    // The small window that carries the menu when the application runs without documents.
    QMainWindow* mainWindow() const { return m_mainWindow.get(); }
    QMenuBar* mainMenu() const;
    DocumentCollector& collector() { return m_collector; }
    bool isTerminating() const { return m_terminating; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _buildMainMenu();
    void _setupMenuItemTitles();
    void _formatMenuTitlesWithBundleName();
    void _validateMenu();
    bool _validateInChain(const QAction& item) const;
    QWidget* _keyFocusWidget() const;
    QWidget* _keyWindow() const;
    void _performEditAction(QKeySequence::StandardKey key);
    void _performMiniaturize();
    void _promptToProcess();
    void _shouldStartNewOperation();
    void _showMainWindowAfterDirectPrint();
    void _idleTimerFireMethod();
    void _stopIdleTimer();
    void _bringToFront();
    bool _isBusy() const;
    void _closeModalWindows();
    void _endProcess();
    struct RefusedDocument {
        DocumentCollector::Refusal refusal;
        QString path;
    };
    void _alertRefusedDropFiles(const QList<RefusedDocument>& refused);
    void _alertLater(const QString& title, const QString& message);
    void _waitForTaskThenExit(qint64 deadlineMs);

    Terminator m_terminator;
    Limits m_limits;
    DocumentCollector m_collector;
    std::unique_ptr<QMainWindow> m_mainWindow;
    std::unique_ptr<QTimer> _idleTimer;
    Platform::NotificationObserver m_observer;
    bool m_terminating = false;
    bool m_mainWindowHiddenForRun = false;
    // The widget focused last outside the main window, which the Edit menu acts on.
    QPointer<QWidget> m_lastFocus;
};
