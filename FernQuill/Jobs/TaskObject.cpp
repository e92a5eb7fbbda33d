/*
 * Runs a job as a chain of delayed calls on the worker thread's event loop: a finished step
 * schedules the next, so queued controller calls get their turn in between. The chain goes on
 * while the task is running, not paused, and its progress is below its maximum, which makes those
 * two numbers control data as well as bar values. A subclass advances its work in
 * doCalculationStep and ends the chain through endJobSteps. Reports leave one-way through mParent,
 * while alerts hold the worker until the main thread has shown them.
 */
#include "FernQuill/Jobs/TaskObject.h"

#include "Common/AppUtil.h"
#include "FernQuill/Jobs/TaskWorkThread.h"
#include "Platform/Clock.h"
#include "Platform/Exception.h"
#include "Platform/RunLoop.h"

#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

// Phase 0 shows this maximum until the real one is known.
constexpr double kStartMaximum = 101;
// The working maximum is this much above the data's length.
constexpr double kWorkingMaximumFactor = 1.01;
constexpr qint64 kProgressIntervalMs = 1000;

// 0 until a test sets another delay.
std::atomic<double> g_stepDelay{0};

} // namespace

double TaskObject::stepDelay()
{
    const double seconds = g_stepDelay.load();
    return seconds > 0 ? seconds : kDefaultStepDelay;
}

void TaskObject::setStepDelay(double seconds)
{
    // A negative delay becomes 0, which stepDelay reads as "use the default": -1 gives 0.2 s.
    g_stepDelay.store(std::max(0.0, seconds));
}

TaskObject::TaskObject() : m_lastProgressMs(Platform::Clock::shared().monotonicMs()) {}

TaskObject::~TaskObject()
{
    withdrawStep();
}

std::unique_ptr<TaskWorkThread>
TaskObject::_startWorkThread(int tag, const Platform::TaskChannel<TaskController>& parent, Factory factory)
{
    auto thread = std::make_unique<TaskWorkThread>(parent, tag, std::move(factory));
    thread->start();
    return thread;
}

void TaskObject::_connectWithPorts(const Platform::TaskChannel<TaskController>& parent, int tag, const Factory& factory)
{
    // The task's end of the connection: the controller's calls are queued to it.
    QObject receiver;
    // The task is declared after the receiver, so it is destroyed first and its channel's receiver
    // outlives it.
    std::unique_ptr<TaskObject> task = factory();
    task->initForParent(parent, tag);
    // Must follow initForParent, which empties mConnection, and precede the send, which passes it
    // on.
    task->setConnection(Platform::TaskChannel<TaskMethods>(task.get(), &receiver));
    parent.send(&TaskController::setServer, task->mConnection, tag);
    // Ended by exitThread, or by the owner of the thread.
    QEventLoop runLoop;
    runLoop.exec();
    task->mConnection.close();
}

void TaskObject::initForParent(const Platform::TaskChannel<TaskController>& parent, int tag)
{
    mParent = parent;
    mTag = tag;
    mCurProgress = 0;
    mIsRunning = false;
    mIsPaused = false;
    mConnection = {};
}

void TaskObject::doSetJob(const taskInfo* job)
{
    Q_UNUSED(job);
}

void TaskObject::doCalculationStep()
{
    mCurProgress += 1;
}

double TaskObject::delayBetweenSteps()
{
    return 0;
}

void TaskObject::doCancel() {}

void TaskObject::setJob(const taskInfo* job)
{
    doSetJob(job);
}

void TaskObject::start()
{
    // The maximum is left as it was, so the first step has to raise it above 0 on a new task or
    // the chain ends there.
    mCurProgress = 0;
    mIsRunning = true;
    resume();
}

void TaskObject::stop()
{
    mIsRunning = false;
    withdrawStep();
}

void TaskObject::pause()
{
    mIsPaused = true;
    withdrawStep();
}

void TaskObject::resume()
{
    mIsPaused = false;
    if (mIsRunning)
        scheduleStep();
}

void TaskObject::cancel()
{
    // The flags and the scheduled step stay untouched; a paused task gets no further step until
    // resume.
    doCancel();
}

void TaskObject::exitThread()
{
    withdrawStep();
    mConnection.close();
    QThread::currentThread()->quit();
}

void TaskObject::scheduleStep()
{
    // Keeps at most one step pending; without it, two resume calls in a row would start two
    // chains.
    withdrawStep();
    m_scheduledStep = Platform::RunLoop::performAfterDelay([this] { _calculationStep(); }, delayBetweenSteps());
}

void TaskObject::withdrawStep()
{
    if (m_scheduledStep != 0)
        Platform::RunLoop::cancelPerform(std::exchange(m_scheduledStep, 0));
}

void TaskObject::_calculationStep()
{
    m_scheduledStep = 0;
    doCalculationStep();
    // After beginJobSteps 101 > 0 holds and the chain goes on; endJobSteps makes both values
    // equal, which stops it here.
    if (!(mMaxProgress > mCurProgress)) {
        mCurProgress = mMaxProgress;
        mIsRunning = false;
        return;
    }
    if (mIsRunning && !mIsPaused)
        scheduleStep();
}

void TaskObject::setMaxProgress(double maximum)
{
    mMaxProgress = maximum;
    mParent.send(&TaskController::setProgressMax, maximum);
}

void TaskObject::setCurProgress(double value, bool withBar)
{
    mCurProgress = value;
    if (withBar)
        mParent.send(&TaskController::setProgress, value);
}

void TaskObject::beginJobSteps(const QString& sourcePath)
{
    mParent.send(&TaskController::notifyJobState, TaskController::kJobStarts);
    mParent.send(&TaskController::setCaption, sourcePath, TaskController::kCaptionFile);
    mParent.send(&TaskController::setCaption, QString(), TaskController::kCaptionSize);
    mParent.send(&TaskController::setCaption, QString(), TaskController::kCaptionStatus);
    setCurProgress(0, true);
    setMaxProgress(kStartMaximum);
    mParent.send(&TaskController::setProgressIndeterminate, true);
    mParent.send(&TaskController::setProgressAnimation, true);
}

void TaskObject::setWorkingMaximum(quint64 length)
{
    // For 1000 bytes the maximum is 1010, so progress at the last byte is still below it and the
    // closing phases get their steps. An empty document gets 1, as 0 would end the chain.
    setMaxProgress(length == 0 ? 1.0 : double(length) * kWorkingMaximumFactor);
}

void TaskObject::showExceptionAndFail(const Platform::Exception& exception)
{
    Platform::runOnMainAndWait([&exception] { ExceptionAlert(exception); });
    mParent.send(&TaskController::notifyJobState, TaskController::kJobFailed);
}

void TaskObject::showWarning(const QString& titleKey, const QString& messageKey)
{
    Platform::runOnMainAndWait(
        [&titleKey, &messageKey] { SimpleAlert(BSLocalizedString(titleKey), BSLocalizedString(messageKey)); });
}

void TaskObject::endJobSteps(bool cancelled)
{
    setCurProgress(mMaxProgress, !cancelled);
    mParent.send(&TaskController::notifyJobState, TaskController::kJobEnded);
}

void TaskObject::setStatusCaption(const QString& key)
{
    mParent.send(&TaskController::setCaption, BSLocalizedString(key), TaskController::kCaptionStatus);
}

bool TaskObject::progressUpdateIsDue(bool last)
{
    const qint64 now = Platform::Clock::shared().monotonicMs();
    // Exactly 1000 ms is still too early. A refused call keeps the old time, so frequent calls
    // cannot postpone the next update.
    if (!last && now - m_lastProgressMs <= kProgressIntervalMs)
        return false;
    m_lastProgressMs = now;
    return true;
}
