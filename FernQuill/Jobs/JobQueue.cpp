#include "FernQuill/Jobs/JobQueue.h"

#include "Common/AppUtil.h"
#include "FernQuill/Jobs/JobKeys.h"
#include "FernQuill/Jobs/SaveFileTask.h"
#include "FernQuill/Jobs/SendFileTaskByHttp.h"
#include "FernQuill/Jobs/TaskWorkThread.h"
#include "FernQuill/Jobs/taskInfo.h"
#include "Platform/Alert.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Seconds from a job's end to the window's close, and from there to the next job.
constexpr double kCloseDelay = 0.1;
constexpr double kNextJobDelay = 0.1;
// At process end a running worker gets this long to end after it was told to.
constexpr unsigned long kShutdownWaitMs = 5'000;

} // namespace

JobQueue& JobQueue::sharedInstance()
{
    return Platform::SharedInstance<JobQueue>::get();
}

JobQueue::RunId JobQueue::newRunId()
{
    static std::atomic<RunId> last{kNoRun};
    return ++last;
}

JobQueue::JobQueue() = default;

// The worker reads the front job's record: it ends before the jobs go.
JobQueue::~JobQueue()
{
    _endWorker();
}

void JobQueue::_endWorker()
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

void JobQueue::addJobInfo(RunId run, const QString& path, const DestinationInfo& destination,
                          const std::optional<Platform::PlistDict>& printOption, bool useServerSetting, bool saveToFile)
{
    auto job = std::make_unique<taskInfo>();
    job->copyFromParam(&path, &destination, printOption ? &*printOption : nullptr, useServerSetting, saveToFile);
    _jobList.push_back({run, std::move(job)});
}

bool JobQueue::startJobs(EndCallback callback)
{
    if (!_isSending && _jobList.empty())
        return false;
    if (callback)
        m_endCallbacks.push_back(std::move(callback));
    if (_isSending)
        return true;
    // Marked before the task or the save panel exists, so that a second start in between can
    // neither send a job twice nor lose one.
    _isSending = true;
    _startOneTask();
    return true;
}

void JobQueue::freeAllJobs()
{
    if (m_worker)
        _dropJobsBehindCurrent();
    else
        _jobList.clear();
}

void JobQueue::dropJobsOfRun(RunId run)
{
    // The front job's record is read by its task until that job has ended.
    const auto keep = m_worker && !_jobList.empty() ? std::next(_jobList.begin()) : _jobList.begin();
    _jobList.erase(std::remove_if(keep, _jobList.end(), [run](const Job& job) { return job.run == run; }),
                   _jobList.end());
}

qsizetype JobQueue::jobCountOfRun(RunId run) const
{
    return std::count_if(_jobList.begin(), _jobList.end(), [run](const Job& job) { return job.run == run; });
}

void JobQueue::_dropJobsBehindCurrent()
{
    if (!_jobList.empty())
        _jobList.resize(1);
}

void JobQueue::_startOneTask()
{
    if (m_view)
        m_view->setCancelEnabled(true);
    if (_jobList.empty())
        return;
    const Job& job = _jobList.front();
    if (job.info->isSaveToFile()) {
        if (!SaveFileTask::chooseSaveFile(job.info->srcFilePath())) {
            // The user refused where to write the run's job: that run's jobs go (no task reads the
            // front one yet), the others stay.
            dropJobsOfRun(job.run);
            // Never inside the call that started the queue: its caller marks its run first.
            Platform::RunLoop::performAfterDelay([this] { _startNextJobOrEnd(); }, 0, &m_receiver);
            return;
        }
        m_worker = TaskObject::startWorkThreadWithTag<SaveFileTask>(0, this, &m_receiver);
        return;
    }
    // Every destination of this application is a print server.
    m_worker = TaskObject::startWorkThreadWithTag<SendFileTaskByHttp>(0, this, &m_receiver);
}

void JobQueue::setServer(Platform::TaskChannel<TaskMethods> task, int tag)
{
    if (tag != 0 || _jobList.empty())
        return;
    _isSending = true;
    _task = task;
    _task.send(&TaskMethods::setJob, static_cast<const taskInfo*>(_jobList.front().info.get()));
    _task.send(&TaskMethods::start);
}

void JobQueue::notifyJobState(int state)
{
    switch (state) {
    case kJobStarts:
        if (m_view)
            m_view->showProgressWindow();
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

void JobQueue::_closeProgressWindow()
{
    if (m_view)
        m_view->hideProgressWindow();
    _task.send(&TaskMethods::exitThread);
    _task = {};
    // The task has ended its steps: its thread ends as soon as it takes the exitThread.
    m_worker.reset();
    if (!_jobList.empty())
        _jobList.pop_front();
    Platform::RunLoop::performAfterDelay([this] { _startNextJobOrEnd(); }, kNextJobDelay, &m_receiver);
}

void JobQueue::_startNextJobOrEnd()
{
    if (_jobList.empty()) {
        _endOfJobs();
        return;
    }
    _startOneTask();
}

void JobQueue::_endOfJobs()
{
    _isSending = false;
    std::vector<EndCallback> callbacks;
    callbacks.swap(m_endCallbacks);
    for (const EndCallback& callback : callbacks)
        callback();
}

void JobQueue::_cancelCurrentTask()
{
    _task.send(&TaskMethods::cancel);
    // The request in progress ends at once; only the job whose task takes this cancel, since a
    // job yet to start must not begin aborted.
    if (_task.isOpen() && !_jobList.empty())
        _jobList.front().info->requestAbort().abort();
}

int JobQueue::showAlertAndCancelIfNeed(const QString& messageKey)
{
    _task.send(&TaskMethods::pause);
    Platform::Alert alert;
    alert.setInformativeText(BSLocalizedString(messageKey));
    alert.addButtonWithTitle(BSLocalizedString(JobKeys::kStrAbort));
    alert.addButtonWithTitle(BSLocalizedString(JobKeys::kStrContinue));
    const int result = alert.runModal();
    if (result != Platform::NSAlertSecondButtonReturn)
        _cancelCurrentTask();
    _task.send(&TaskMethods::resume);
    return result;
}

void JobQueue::cancelButton()
{
    if (showAlertAndCancelIfNeed(JobKeys::kMsgAbortSend) == Platform::NSAlertSecondButtonReturn)
        return;
    if (m_view)
        m_view->setCancelEnabled(false);
    _dropJobsBehindCurrent();
}

void JobQueue::abortForQuit()
{
    if (m_worker) {
        _cancelCurrentTask();
        _task.send(&TaskMethods::resume);
    }
    freeAllJobs();
}

void JobQueue::setCaption(QString text, int field)
{
    if (m_view)
        m_view->showCaption(text, field);
}

void JobQueue::setProgress(double value)
{
    m_progress = value;
    _showProgress();
}

void JobQueue::setProgressMax(double maximum)
{
    m_maximum = maximum;
    _showProgress();
}

void JobQueue::setProgressIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    _showProgress();
}

void JobQueue::setProgressAnimation(bool animate)
{
    m_animated = animate;
    _showProgress();
}

void JobQueue::_showProgress()
{
    if (m_view)
        m_view->showProgress(m_progress, m_maximum, m_indeterminate, m_animated);
}
