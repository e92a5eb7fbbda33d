#include "FernQuill/Windows/ProgressWinController.h"

#include "Common/AppUtil.h"
#include "FernQuill/JobKeys.h"
#include "FernQuill/SaveFileTask.h"
#include "FernQuill/SendFileTaskByHttp.h"
#include "FernQuill/TaskWorkThread.h"
#include "FernQuill/taskInfo.h"
#include "Platform/Alert.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/UserDefaults.h"
#include "ui_Progress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The bar counts in these many units of the maximum, so that files beyond 2 GiB show right.
constexpr int kBarUnits = 10'000;
// Seconds from a job's end to the window's close, and from there to the next job.
constexpr double kCloseDelay = 0.1;
constexpr double kNextJobDelay = 0.1;
// At process end a running worker gets this long to end after it was told to.
constexpr unsigned long kShutdownWaitMs = 5'000;

QString captionText(const QString& key)
{
    return BSLocalizedString(key) + u": "_s;
}

} // namespace

ProgressWinController& ProgressWinController::sharedInstance()
{
    static ProgressWinController instance;
    return instance;
}

ProgressWinController::ProgressWinController() = default;
ProgressWinController::~ProgressWinController() = default;

// Widgets and the worker must go before the application object does; the shared controller
// outlives it.
void ProgressWinController::_dropWindow()
{
    ProgressWinController& controller = sharedInstance();
    controller._endWorker();
    controller.m_window.reset();
    controller.m_ui.reset();
}

void ProgressWinController::_endWorker()
{
    if (!m_worker)
        return;
    _task.send(&TaskMethods::cancel);
    _task.send(&TaskMethods::exitThread);
    _task = {};
    m_worker->quit();
    if (!m_worker->wait(kShutdownWaitMs)) {
        // A worker still inside a request cannot be stopped; it is left to the process's end.
        Platform::Log::line(u"##### a job task did not end in time"_s);
        (void)m_worker.release();
    }
    m_worker.reset();
}

QWidget* ProgressWinController::window()
{
    if (!m_window) {
        m_window = std::make_unique<QWidget>();
        m_ui = std::make_unique<Ui::Progress>();
        m_ui->setupUi(m_window.get());
        qAddPostRoutine(&ProgressWinController::_dropWindow);
        windowDidLoad();
    }
    return m_window.get();
}

void ProgressWinController::windowDidLoad()
{
    m_ui->_titleFileName->setText(captionText(JobKeys::kStrFile));
    m_ui->_titleSize->setText(captionText(JobKeys::kStrSize));
    m_ui->_titleStatus->setText(captionText(JobKeys::kStrStatus));
    m_ui->_cancelButton->setText(BSLocalizedString(JobKeys::kStrCancel));
    QObject::connect(m_ui->_cancelButton, &QPushButton::clicked, &m_receiver, [this] { cancelButton(); });
    const auto frame =
        Platform::UserDefaults::standardUserDefaults().frameForAutosaveName(JobKeys::kProgressWindowAutosaveName);
    if (frame)
        m_window->setGeometry(*frame);
}

void ProgressWinController::addJobInfo(const QString& path, const DestinationInfo& destination,
                                       const std::optional<Platform::PlistDict>& printOption, bool useServerSetting,
                                       bool saveToFile)
{
    auto job = std::make_unique<taskInfo>();
    job->copyFromParam(&path, &destination, printOption ? &*printOption : nullptr, useServerSetting, saveToFile);
    _jobList.push_back(std::move(job));
}

void ProgressWinController::startJobs(EndCallback callback)
{
    if (_isSending || _jobList.empty())
        return;
    if (callback)
        m_endCallback = std::move(callback);
    // Marked before the task or the save panel exists, so that a second start in between can
    // neither send a job twice nor lose one.
    _isSending = true;
    _startOneTask();
}

void ProgressWinController::freeAllJobs()
{
    if (m_worker)
        _dropJobsBehindCurrent();
    else
        _jobList.clear();
}

void ProgressWinController::_dropJobsBehindCurrent()
{
    if (!_jobList.empty())
        _jobList.resize(1);
}

void ProgressWinController::_startOneTask()
{
    window();
    m_ui->_cancelButton->setEnabled(true);
    if (_jobList.empty())
        return;
    const taskInfo& job = *_jobList.front();
    if (job.isSaveToFile()) {
        if (!SaveFileTask::chooseSaveFile(job.srcFilePath())) {
            _jobList.clear();
            _endOfJobs();
            return;
        }
        m_worker = TaskObject::startWorkThreadWithTag<SaveFileTask>(0, this, &m_receiver);
        return;
    }
    // Every destination of this application is a print server.
    m_worker = TaskObject::startWorkThreadWithTag<SendFileTaskByHttp>(0, this, &m_receiver);
}

void ProgressWinController::setServer(Platform::TaskChannel<TaskMethods> task, int tag)
{
    if (tag != 0 || _jobList.empty())
        return;
    _isSending = true;
    _task = task;
    _task.send(&TaskMethods::setJob, static_cast<const taskInfo*>(_jobList.front().get()));
    _task.send(&TaskMethods::start);
}

void ProgressWinController::notifyJobState(int state)
{
    switch (state) {
    case kJobStarts:
        _centerAndShow();
        break;
    case kJobEnded:
        Platform::RunLoop::performAfterDelay([this] { _closeProgressWindow(); }, kCloseDelay, &m_receiver);
        break;
    case kJobFailed:
        _dropJobsBehindCurrent();
        break;
    default:
        break;
    }
}

void ProgressWinController::_centerAndShow()
{
    QWidget* shown = window();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = shown->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        shown->move(frame.topLeft());
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void ProgressWinController::_hideAndSaveFrame()
{
    if (m_window->isMinimized())
        m_window->showNormal();
    Platform::UserDefaults::standardUserDefaults().setFrameForAutosaveName(m_window->geometry(),
                                                                           JobKeys::kProgressWindowAutosaveName);
    m_window->hide();
}

void ProgressWinController::_closeProgressWindow()
{
    _hideAndSaveFrame();
    _task.send(&TaskMethods::exitThread);
    _task = {};
    // The task has ended its steps: its thread ends as soon as it takes the exitThread.
    m_worker.reset();
    if (!_jobList.empty())
        _jobList.pop_front();
    Platform::RunLoop::performAfterDelay([this] { _startNextJobOrEnd(); }, kNextJobDelay, &m_receiver);
}

void ProgressWinController::_startNextJobOrEnd()
{
    if (_jobList.empty()) {
        _endOfJobs();
        return;
    }
    _startOneTask();
}

void ProgressWinController::_endOfJobs()
{
    _isSending = false;
    if (m_endCallback)
        m_endCallback(*this);
}

int ProgressWinController::showAlertAndCancelIfNeed(const QString& messageKey)
{
    _task.send(&TaskMethods::pause);
    Platform::Alert alert;
    alert.setInformativeText(BSLocalizedString(messageKey));
    alert.addButtonWithTitle(BSLocalizedString(JobKeys::kStrAbort));
    alert.addButtonWithTitle(BSLocalizedString(JobKeys::kStrContinue));
    const int result = alert.runModal();
    if (result != Platform::NSAlertSecondButtonReturn) {
        _task.send(&TaskMethods::cancel);
        // Only the job whose task takes this cancel; a job yet to start must not begin aborted.
        if (_task.isOpen() && !_jobList.empty())
            _jobList.front()->requestAbort().abort();
    }
    _task.send(&TaskMethods::resume);
    return result;
}

void ProgressWinController::cancelButton()
{
    if (showAlertAndCancelIfNeed(JobKeys::kMsgAbortSend) == Platform::NSAlertSecondButtonReturn)
        return;
    m_ui->_cancelButton->setEnabled(false);
    _dropJobsBehindCurrent();
}

void ProgressWinController::setCaption(QString text, int field)
{
    window();
    switch (field) {
    case kCaptionTitle:
        m_window->setWindowTitle(text);
        break;
    case kCaptionFile:
        m_ui->_fileName->setText(QFileInfo(text).fileName());
        break;
    case kCaptionSize:
        m_ui->_size->setText(text);
        break;
    case kCaptionStatus:
        m_ui->_status->setText(text);
        break;
    default:
        break;
    }
}

void ProgressWinController::setProgress(double value)
{
    m_progress = value;
    _showProgress();
}

void ProgressWinController::setProgressMax(double maximum)
{
    m_maximum = maximum;
    _showProgress();
}

void ProgressWinController::setProgressIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    _showProgress();
}

void ProgressWinController::setProgressAnimation(bool animate)
{
    m_animated = animate;
    _showProgress();
}

void ProgressWinController::_showProgress()
{
    window();
    QProgressBar* bar = m_ui->_progressBar;
    // A busy bar is the only animated form the toolkit has.
    if (m_indeterminate && m_animated) {
        bar->setRange(0, 0);
        return;
    }
    bar->setRange(0, kBarUnits);
    const double fraction = m_maximum > 0 ? std::clamp(m_progress / m_maximum, 0.0, 1.0) : 0.0;
    bar->setValue(int(std::lround(fraction * kBarUnits)));
}
