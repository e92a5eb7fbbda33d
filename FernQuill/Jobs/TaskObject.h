#pragma once

#include "FernQuill/Jobs/TaskController.h"
#include "FernQuill/Jobs/TaskMethods.h"
#include "Platform/TaskChannel.h"

#include <QString>
#include <functional>
#include <memory>

class TaskWorkThread;
class QObject;

namespace Platform {
class Exception;
}

// The base of every job task: a timed step machine on a worker thread of its own. The queue
// starts the thread with startWorkThreadWithTag; the task is created on that thread, reports
// itself to the controller and then runs one step at a time from the thread's event loop, so that
// the controller's one-way calls (pause, cancel, resume, exitThread) are handled between steps.
//
// Subclasses override the hooks and follow one step pattern: a phase number, a step delay (0.2 s,
// or 0 while data moves) and a cancelled flag; the helpers below do its common parts.
class TaskObject : public TaskMethods {
public:
    using Factory = std::function<std::unique_ptr<TaskObject>()>;

    // Seconds between ordinary steps of the job tasks; tests shorten it (0 gives the default back).
    static constexpr double kDefaultStepDelay = 0.2;
    static double stepDelay();
    static void setStepDelay(double seconds);

    TaskObject();
    ~TaskObject() override;
    TaskObject(const TaskObject&) = delete;
    TaskObject& operator=(const TaskObject&) = delete;

    // Starts a worker thread that creates a Task, reports it to the controller with setServer
    // and runs it. The controller's calls arrive through the receiver (a QObject of the main
    // thread). The thread is the controller's; destroying it ends and joins the thread.
    template <typename Task>
    static std::unique_ptr<TaskWorkThread> startWorkThreadWithTag(int tag, TaskController* controller,
                                                                  QObject* receiver)
    {
        return _startWorkThread(tag, Platform::TaskChannel<TaskController>(controller, receiver),
                                [] { return std::make_unique<Task>(); });
    }
    // The worker thread's entry: creates the task, reports it and runs the thread's event loop
    // until exitThread.
    static void _connectWithPorts(const Platform::TaskChannel<TaskController>& parent, int tag, const Factory& factory);

    // Hooks.
    virtual void initForParent(const Platform::TaskChannel<TaskController>& parent, int tag);
    virtual void doSetJob(const taskInfo* job);
    virtual void doCalculationStep();
    virtual double delayBetweenSteps();
    virtual void doCancel();

    // TaskMethods.
    void setJob(const taskInfo* job) override;
    void start() override;
    void stop() override;
    void pause() override;
    void resume() override;
    void cancel() override;
    void exitThread() override;

    void setMaxProgress(double maximum);
    void setCurProgress(double value, bool withBar);
    double maxProgress() const { return mMaxProgress; }
    double curProgress() const { return mCurProgress; }
    void setConnection(const Platform::TaskChannel<TaskMethods>& connection) { mConnection = connection; }

protected:
    // Phase 0 of the step pattern: state 1, the file caption, empty size and status, progress 0
    // of 101 shown, the bar indeterminate and animated.
    void beginJobSteps(const QString& sourcePath);
    // The progress maximum for data of this length: length x 1.01, or 1 for none.
    void setWorkingMaximum(quint64 length);
    // Shows the exception's alert on the main thread, waits until it is dismissed, then reports
    // state 3.
    void showExceptionAndFail(const Platform::Exception& exception);
    // A warning alert on the main thread, waiting until it is dismissed.
    void showWarning(const QString& titleKey, const QString& messageKey);
    // The final phase: progress at the maximum (on the bar only when not cancelled), state 2.
    void endJobSteps(bool cancelled);
    // The localised key as the status caption.
    void setStatusCaption(const QString& key);
    // Progress and size captions go out at most once a second, and once after the last data.
    bool progressUpdateIsDue(bool last);

    Platform::TaskChannel<TaskController> mParent;

private:
    static std::unique_ptr<TaskWorkThread>
    _startWorkThread(int tag, const Platform::TaskChannel<TaskController>& parent, Factory factory);
    void _calculationStep();
    void scheduleStep();
    void withdrawStep();

    double mCurProgress = 0;
    double mMaxProgress = 0;
    int mTag = 0;
    bool mIsPaused = false;
    bool mIsRunning = false;
    Platform::TaskChannel<TaskMethods> mConnection;
    int m_scheduledStep = 0;
    qint64 m_lastProgressMs = 0;
};
