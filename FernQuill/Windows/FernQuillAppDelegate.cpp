/*
 * Takes the application from launch to exit: it gathers documents from file opens, script commands
 * and the file chooser, starts a run for them and quits when the work is over. Paths go into
 * m_collector, and an idle-time notification then leads to _shouldStartNewOperation, which hands
 * an OptionRun to the option window. The run's callbacks come back here to ask for another run,
 * show the main window again or quit. Quitting frees the queued jobs and polls until sending stops
 * or a deadline passes. The notification observer is added in applicationWillFinishLaunching, so
 * that must come before a run can start.
 */
#include "FernQuill/Windows/FernQuillAppDelegate.h"

#include "Common/AppFileType.h"
#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/NotifyUnit.h"
#include "Common/Windows/AboutPanelController.h"
#include "FernLoft/Windows/PreferenceWinController.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/Jobs/JobQueue.h"
#include "FernQuill/OptionRun.h"
#include "FernQuill/Windows/OptionPaneHost.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/ProgressWinController.h"
#include "Platform/Alert.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/Panels.h"
#include "Platform/RunLoop.h"
#include "Platform/ScriptCommand.h"
#include "Platform/Ui.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

using namespace Qt::StringLiterals;
using Platform::cocoaFormat;
namespace SK = Platform::ScriptCommandKeys;

namespace {

// Returns a reference so that the constructor and destructor can assign through it. It is null
// while no delegate exists, which the static functions below check before using it.
FernQuillAppDelegate*& registered()
{
    static FernQuillAppDelegate* delegate = nullptr;
    return delegate;
}

QString localized(const QString& key)
{
    return BSLocalizedString(key);
}

// The line that tells why the document at the path is refused, for each refusal that names the
// path (a folder is told apart, with the folders' list).
QString refusalText(DocumentCollector::Refusal refusal, const QString& path)
{
    switch (refusal) {
    case DocumentCollector::Refusal::NotRegularFile:
        return cocoaFormat(localized(AppKeys::kMsgCannotSendNotRegularFile), path);
    case DocumentCollector::Refusal::Unreadable:
        return cocoaFormat(localized(AppKeys::kMsgCannotReadFile), path);
    // The name cannot be shown as it is, so the text uses the form that nameForLog makes of it.
    case DocumentCollector::Refusal::UnreadableName:
        return cocoaFormat(localized(AppKeys::kMsgCannotReadFileName), Platform::Log::nameForLog(path));
    // Serves NotFound. Folder and None would end up here too, but the callers below do not pass
    // them.
    default:
        return cocoaFormat(localized(AppKeys::kMsgFileNotFound), path);
    }
}

} // namespace

// An empty terminator is replaced by one that leaves the event loop with code 0, so m_terminator
// can be called without a check.
FernQuillAppDelegate::FernQuillAppDelegate(Terminator terminator, const Limits& limits)
    : m_terminator(terminator ? std::move(terminator) : Terminator([] { QCoreApplication::exit(0); })), m_limits(limits)
{
    registered() = this;
    // The queue's window, shown as jobs are sent.
    ProgressWinController::sharedInstance();
    _buildMainMenu();
}

FernQuillAppDelegate::~FernQuillAppDelegate()
{
    // The delayed calls and the observer capture this, so they are withdrawn before the members
    // go. The main window is destroyed after this body and must no longer call the event filter.
    Platform::RunLoop::cancelPerforms(this);
    NotifyUnit::removeObserver(m_observer);
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    // Clears the pointer only if it still names this object, so a delegate created later stays
    // registered.
    if (registered() == this)
        registered() = nullptr;
}

FernQuillAppDelegate* FernQuillAppDelegate::sharedDelegate()
{
    return registered();
}

void FernQuillAppDelegate::quitAppIfNeed()
{
    // Jobs still queued or sent end the run later; their end asks again.
    const JobQueue& queue = JobQueue::sharedInstance();
    if (queue.isSending() || queue.jobCount() > 0)
        return;
    // The collector has the last word: an empty queue alone does not quit the application.
    if (FernQuillAppDelegate* delegate = registered(); delegate && delegate->m_collector.shouldQuit())
        delegate->terminate();
}

// Called when a run has handed over its documents. If runEnded answers true, another run is asked
// for at once.
void FernQuillAppDelegate::removeAllPathObjects()
{
    FernQuillAppDelegate* delegate = registered();
    if (delegate && delegate->m_collector.runEnded())
        delegate->_promptToProcess();
}

// ---- Launch ----

void FernQuillAppDelegate::applicationWillFinishLaunching()
{
    // The last argument is the object that _promptToProcess puts in its notification, which ties
    // this observer to the delegate's own requests.
    NotifyUnit::addObserver(
        m_observer, [this](const Platform::Notification&) { _shouldStartNewOperation(); },
        AppKeys::kShouldStartNewOperationNotification, this);
    const QList<QAction*> menus = mainMenu()->actions();
    // The item goes into the fourth top-level menu, index 3, and is left out if there are fewer
    // than four.
    if (menus.size() > 3 && menus.at(3)->menu()) {
        QAction* item = menus.at(3)->menu()->addAction(localized(AppKeys::kStrOpenProfileSettingFolder));
        // Validation finds an item by its object name. Without this one, validateMenuItem would
        // return false and the item would be disabled.
        item->setObjectName(u"_showPrintServerSettingFolder:"_s);
        connect(item, &QAction::triggered, this, &FernQuillAppDelegate::_showPrintServerSettingFolder);
    }
    // Titles are localised first, then the bundle name is put into them; the minimum width below
    // is measured from the finished titles.
    _setupMenuItemTitles();
    _formatMenuTitlesWithBundleName();
    // Wide enough for every menu title: a narrower window hides menus behind the overflow button.
    m_mainWindow->setMinimumWidth(mainMenu()->sizeHint().width());
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Any state other than active counts as resigning, including hidden and suspended.
        if (state != Qt::ApplicationActive)
            applicationWillResignActive();
    });
}

void FernQuillAppDelegate::applicationDidFinishLaunching()
{
    // Read before the collector is told that the launch is over. It decides at the end whether the
    // main window is shown; a launch with documents leaves it hidden.
    const bool launchedWithDocuments = !m_collector.filePathList().isEmpty();
    m_collector.launchFinished();
    // The first exception skips the remaining steps, so a failure in loading plug-ins leaves no
    // idle timer. The alert is shown and the launch goes on.
    try {
        OptionPaneHost::shared().loadPlugIns();
        AppFileType::sharedInstance().loadFileTypePlugIns();
        _idleTimer = std::make_unique<QTimer>();
        // The constant is in seconds and QTimer wants milliseconds: 0.5 would give 500.
        _idleTimer->setInterval(int(kIdleTimerInterval * 1000));
        connect(_idleTimer.get(), &QTimer::timeout, this, &FernQuillAppDelegate::_idleTimerFireMethod);
        _idleTimer->start();
        AppPreference::sharedInstance();
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
    }
    if (!launchedWithDocuments) {
        m_mainWindow->show();
        m_mainWindow->raise();
    }
}

// Each tick asks for one more loadPanelView call, so the panels are loaded between other events.
// The first false ends the timer.
void FernQuillAppDelegate::_idleTimerFireMethod()
{
    if (!OptionPaneHost::shared().loadPanelView())
        _stopIdleTimer();
}

// Does nothing if the timer is already gone, so both the last tick and the start of a run may call
// it.
void FernQuillAppDelegate::_stopIdleTimer()
{
    _idleTimer.reset();
}

void FernQuillAppDelegate::applicationWillResignActive()
{
    m_collector.resignedActive();
}

// ---- Documents ----

bool FernQuillAppDelegate::applicationOpenFile(const QString& path)
{
    // The result tells whether the path was taken in, not whether a run starts. Refused paths are
    // explained in an alert before this returns.
    bool accepted = false;
    const DocumentCollector::Refusal refusal = DocumentCollector::testDocument(path);
    switch (refusal) {
    case DocumentCollector::Refusal::NotFound: {
        Platform::Alert alert;
        alert.setMessageText(localized(AppKeys::kStrFileNotFound));
        alert.setInformativeText(cocoaFormat(localized(AppKeys::kMsgFileNotFound), path));
        alert.runModal();
        break;
    }
    case DocumentCollector::Refusal::Folder:
        SimpleAlert(localized(AppKeys::kStrError), localized(AppKeys::kMsgCannotSendFolder));
        break;
    case DocumentCollector::Refusal::NotRegularFile:
    case DocumentCollector::Refusal::Unreadable:
    case DocumentCollector::Refusal::UnreadableName:
        SimpleAlert(localized(AppKeys::kStrError), refusalText(refusal, path));
        break;
    case DocumentCollector::Refusal::None:
        // append answers whether a run has to be asked for. When it answers false the path still
        // counts as accepted.
        if (m_collector.append(path))
            _promptToProcess();
        accepted = true;
        break;
    }
    _bringToFront();
    return accepted;
}

// The run is not started from here: the notification waits until the event loop is idle, so the
// caller can finish adding paths first.
void FernQuillAppDelegate::_promptToProcess()
{
    Platform::NotificationQueue::defaultQueue().enqueueWhenIdle(
        Platform::Notification{AppKeys::kShouldStartNewOperationNotification, this, {}});
}

void FernQuillAppDelegate::_shouldStartNewOperation()
{
    // A request that arrives during a run is dropped here; removeAllPathObjects asks again if the
    // collector calls for it.
    if (m_collector.isRunActive())
        return;
    _stopIdleTimer();
    // The run is marked as started before it is created, so a request that comes up during the
    // steps below meets the check above.
    m_collector.runStarted();
    OptionRun::Callbacks callbacks;
    callbacks.documentsHandedOver = [](OptionRun&) { removeAllPathObjects(); };
    // The main window is brought back before the question of quitting is put.
    callbacks.ended = [this](OptionRun&) {
        _showMainWindowAfterDirectPrint();
        quitAppIfNeed();
    };
    // The script arguments are taken out of the collector for this run, so they have to be set
    // before the run is requested.
    auto run = OptionRun::create(m_collector.filePathList(), m_collector.takeScriptArguments(), std::move(callbacks));
    // A direct print shows its progress alone; the menu's window comes back when the run ends,
    // unless the application then quits.
    if (run->isDirectPrint() && m_mainWindow->isVisible()) {
        // Set only if the window was visible, so a window that was not shown before the run is not
        // brought up after it.
        m_mainWindowHiddenForRun = true;
        m_mainWindow->hide();
    }
    // Ownership of the run passes on here; run is empty afterwards, which is why isDirectPrint is
    // asked above.
    OptionWinController::sharedInstance().startToShowWindow(std::move(run));
}

void FernQuillAppDelegate::_showMainWindowAfterDirectPrint()
{
    // With automatic quitting the window stays hidden, so it does not flash up just before the
    // application ends.
    if (!m_mainWindowHiddenForRun || m_collector.isAutoQuit())
        return;
    m_mainWindowHiddenForRun = false;
    m_mainWindow->show();
}

// The option window goes before the main window. If neither is shown, nothing happens; a hidden
// window is not opened.
void FernQuillAppDelegate::_bringToFront()
{
    QWidget* front = nullptr;
    if (OptionWinController::sharedInstance().isShown())
        front = OptionWinController::sharedInstance().window();
    else if (m_mainWindow->isVisible())
        front = m_mainWindow.get();
    if (front) {
        front->raise();
        front->activateWindow();
    }
}

// Looks at the option window and at sending. Jobs that merely wait in the queue do not count,
// unlike in quitAppIfNeed.
bool FernQuillAppDelegate::_isBusy() const
{
    return OptionWinController::sharedInstance().isShown() || JobQueue::sharedInstance().isSending();
}

Platform::ScriptCommand::Verdict FernQuillAppDelegate::handleScriptCommand(const Platform::ScriptCommand& command)
{
    // Handled at once because its verdict depends on the paths. Other commands are accepted right
    // away and their documents opened later.
    if (command.kind == Platform::ScriptCommand::Kind::DropFiles)
        return doScriptCommand(command.arguments);
    // A second launch without documents only brings this copy to the front.
    if (command.paths.isEmpty())
        _bringToFront();
    // Opening a document can show a modal alert, which would hold back the reply. The paths are
    // copied because the command may be gone by then.
    Platform::RunLoop::performAfterDelay(
        [this, paths = command.paths] {
            for (const QString& path : paths)
                applicationOpenFile(path);
        },
        0, this);
    return Platform::ScriptCommand::Verdict::accepted();
}

Platform::ScriptCommand::Verdict FernQuillAppDelegate::doScriptCommand(const Platform::PlistDict& arguments)
{
    using Verdict = Platform::ScriptCommand::Verdict;
    // A busy application refuses the command as a whole; no path of it is tested or kept.
    if (_isBusy() || m_collector.isRunActive()) {
        Platform::Log::line(cocoaFormat(AppKeys::kLogDropFilesIgnored, u"busy"_s));
        Platform::Ui::beep();
        return Verdict::refused(AppKeys::kReplyDropFilesBusy);
    }
    const Platform::PlistValue* list = arguments.find(SK::kFilePathList);
    if (!list || !list->isArray() || list->toArray().empty()) {
        Platform::Log::line(cocoaFormat(AppKeys::kLogDropFilesIgnored, u"no files"_s));
        return Verdict::refused(AppKeys::kReplyDropFilesNoFiles);
    }
    _bringToFront();
    QStringList accepted;
    QList<RefusedDocument> refused;
    QStringList refusedPaths;
    for (const Platform::PlistValue& item : list->toArray()) {
        const QString path = item.toString();
        const DocumentCollector::Refusal refusal = DocumentCollector::testDocument(path);
        // Each path is judged by itself, so good ones go ahead beside refused ones. With /a fine
        // and /b missing, /a is sent and the accepted verdict carries a note naming /b.
        if (refusal == DocumentCollector::Refusal::None) {
            accepted << path;
        } else {
            refused.push_back({refusal, path});
            refusedPaths << path;
        }
    }
    if (!refused.isEmpty())
        _alertRefusedDropFiles(refused);
    const QString notTaken =
        refused.isEmpty() ? QString() : AppKeys::kReplyDropFilesNotTaken + u'\n' + refusedPaths.join(u'\n');
    if (accepted.isEmpty())
        return Verdict::refused(notTaken);
    // The results of append are not needed, because one run is requested below for the whole
    // command.
    for (const QString& path : accepted)
        m_collector.append(path);
    m_collector.dropFilesAccepted();
    // Stored before the request, since the run takes the arguments as it starts.
    m_collector.setScriptArguments(arguments);
    _promptToProcess();
    return Verdict::accepted(notTaken);
}

// One alert for the refused paths of a "drop files" command: a line for each path refused for
// itself ("msgFileNotFound" for a missing one), then the "msgCannotSendFolder" text followed by
// the folders, one a line; titled "File not found" when every refused path is missing, "Error"
// otherwise.
void FernQuillAppDelegate::_alertRefusedDropFiles(const QList<RefusedDocument>& refused)
{
    QStringList lines;
    QStringList folders;
    bool allMissing = true;
    for (const RefusedDocument& document : refused) {
        allMissing = allMissing && document.refusal == DocumentCollector::Refusal::NotFound;
        if (document.refusal == DocumentCollector::Refusal::Folder)
            folders << document.path;
        else
            lines << refusalText(document.refusal, document.path);
    }
    // For a missing /a and the folders /b and /c, the lines are the text for /a, the folder text,
    // /b and /c.
    if (!folders.isEmpty())
        lines << localized(AppKeys::kMsgCannotSendFolder) << folders;
    _alertLater(localized(allMissing ? AppKeys::kStrFileNotFound : AppKeys::kStrError), lines.join(u'\n'));
}

void FernQuillAppDelegate::applicationEndpointFailed(const QString& reason)
{
    _alertLater(localized(AppKeys::kStrError), AppKeys::kMsgEndpointFailed + reason);
}

// From the event loop, and modal to the main window alone: the run it tells of, and the commands
// that follow, go on while it is open. The main window owns it, so quitting closes it.
void FernQuillAppDelegate::_alertLater(const QString& title, const QString& message)
{
    Platform::RunLoop::performAfterDelay(
        [this, title, message] { SimpleAlertObject(message, title).beginSheetModalForWindow(m_mainWindow.get(), {}); },
        0, this);
}

// ---- Menu actions ----

void FernQuillAppDelegate::about()
{
    AboutPanelController::runModal();
}

void FernQuillAppDelegate::chooseFiles()
{
    Platform::OpenPanelRequest request;
    request.directory = QDir::homePath() + u"/Pictures"_s;
    request.allowsMultipleSelection = true;
    const std::optional<QStringList> chosen = Platform::Panels::runOpenPanel(request, m_mainWindow.get());
    if (!chosen || chosen->isEmpty())
        return;
    bool requestRun = false;
    for (const QString& path : *chosen)
        requestRun = m_collector.append(path) || requestRun;
    if (requestRun)
        _promptToProcess();
}

void FernQuillAppDelegate::_showPreferencePanel()
{
    PreferenceWinController::sharedInstance().showWindow();
}

void FernQuillAppDelegate::_showPrintServerSettingFolder()
{
    for (const QString& folder : AppPreference::sharedInstance().profileFolderPathArray(true))
        Platform::Ui::revealInFileViewer(folder);
}

// ---- Quitting ----

bool FernQuillAppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // A close event is either swallowed, which keeps the window open, or followed by the normal
    // quit. As _isBusy has ruled out sending by then, terminate does not ask the user here.
    if (watched == m_mainWindow.get() && event->type() == QEvent::Close) {
        // Closing the main window quits, unless a run or a job is under way.
        if (m_collector.isRunActive() || _isBusy()) {
            event->ignore();
            return true;
        }
        terminate();
    }
    return QObject::eventFilter(watched, event);
}

void FernQuillAppDelegate::terminate()
{
    // The flag is tested first, so a second quit during the wait neither asks again nor starts a
    // second poll.
    if (m_terminating || !applicationShouldTerminate())
        return;
    _endProcess();
}

void FernQuillAppDelegate::terminateOnSignal()
{
    Platform::Log::line(u"##### quitting on a termination signal"_s);
    // Nobody is asked: open alerts close, a job being sent ends as after "Abort", and the queued
    // jobs go.
    Platform::Alert::endAllAlerts();
    _closeModalWindows();
    JobQueue::sharedInstance().abortForQuit();
    // If a quit was already waiting, its poll goes on and ends sooner once the job has been
    // aborted.
    if (!m_terminating)
        _endProcess();
}

void FernQuillAppDelegate::_closeModalWindows()
{
    // Each close ends a modal loop once this call has returned to it; a window that refuses to
    // close is left, and the quit limit still ends the process.
    for (int left = kMaxModalWindowsClosed; left > 0; --left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->close())
            return;
    }
}

// The flag goes up before the jobs are freed, so anything that calls terminate in the meantime
// returns at once. A job being sent is not waited for beyond the deadline.
void FernQuillAppDelegate::_endProcess()
{
    m_terminating = true;
    JobQueue::sharedInstance().freeAllJobs();
    _waitForTaskThenExit(QDateTime::currentMSecsSinceEpoch() + m_limits.quitWaitMs);
}

// Asks only while a job is being sent, and the first button alone means quit; any other answer
// keeps the application running.
bool FernQuillAppDelegate::applicationShouldTerminate()
{
    JobQueue& queue = JobQueue::sharedInstance();
    if (!queue.isSending())
        return true;
    return queue.showAlertAndCancelIfNeed(AppKeys::kMsgAbortJobAndQuit) == Platform::NSAlertFirstButtonReturn;
}

// Polled with a timer of its own, which a modal session does not hold.
void FernQuillAppDelegate::_waitForTaskThenExit(qint64 deadlineMs)
{
    // The deadline is a fixed point in time handed from poll to poll. With a wait of 5000 ms and a
    // poll of 100 ms there are at most about 50 rounds. If nothing is being sent, the exit follows
    // in the first call.
    if (JobQueue::sharedInstance().isSending() && QDateTime::currentMSecsSinceEpoch() < deadlineMs) {
        QTimer::singleShot(m_limits.quitPollMs, this, [this, deadlineMs] { _waitForTaskThenExit(deadlineMs); });
        return;
    }
    // Settings are written before the terminator runs, because nothing here runs after it.
    applicationWillTerminate();
    m_terminator();
}

void FernQuillAppDelegate::applicationWillTerminate()
{
    Platform::UserDefaults::standardUserDefaults().synchronize();
}
