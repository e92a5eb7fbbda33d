#pragma once

#include "FernLoft/DestinationInfo.h"
#include "FernQuill/Jobs/TaskController.h"
#include "FernQuill/Jobs/TaskMethods.h"
#include "Platform/PlistValue.h"
#include "Platform/SharedInstance.h"
#include "Platform/TaskChannel.h"

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TaskWorkThread;
class taskInfo;

// The job queue (main thread only). Queued jobs are sent or written one at a time, each by a job
// task on a worker thread of its own that reports here through one-way calls. After a job has
// ended its window closes 0.1 s later and the next job starts another 0.1 s later; once no job is
// left, every end callback given to startJobs since the queue last ended runs, once. Both delays
// are held while a modal session (an alert) is open.
//
// Each job carries the run that queued it, so that a run that is abandoned drops its own jobs
// only. The progress window is a view the queue drives; without one the queue runs unseen.
class JobQueue : public TaskController {
public:
    using RunId = quint64;
    // Jobs queued outside any run.
    static constexpr RunId kNoRun = 0;
    using EndCallback = std::function<void()>;

    // The progress window as the queue drives it.
    class View {
    public:
        virtual ~View() = default;
        // Centred and brought to the front.
        virtual void showProgressWindow() = 0;
        virtual void hideProgressWindow() = 0;
        virtual void setCancelEnabled(bool enabled) = 0;
        virtual void showCaption(const QString& text, int field) = 0;
        virtual void showProgress(double value, double maximum, bool indeterminate, bool animated) = 0;
    };

    static JobQueue& sharedInstance();
    // A run identity not given before in this process.
    static RunId newRunId();
    ~JobQueue() override;
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // The view stays the caller's; nullptr detaches it.
    void setView(View* view) { m_view = view; }

    void addJobInfo(RunId run, const QString& path, const DestinationInfo& destination,
                    const std::optional<Platform::PlistDict>& printOption, bool useServerSetting, bool saveToFile);
    // Keeps the callback for the end of the queue and starts the first job unless one is being
    // processed. False, keeping nothing, when no job is queued or processed.
    bool startJobs(EndCallback callback);
    // Drops every queued job; the job being processed stays until it has ended.
    void freeAllJobs();
    // Drops the run's queued jobs; its job being processed, if any, stays until it has ended.
    void dropJobsOfRun(RunId run);
    bool isSending() const { return _isSending; }
    qsizetype jobCount() const { return qsizetype(_jobList.size()); }
    qsizetype jobCountOfRun(RunId run) const;

    // Pauses the task, asks "Abort" or "Continue" with the key's text, cancels the task on
    // anything but "Continue", resumes it, and returns the alert's answer.
    int showAlertAndCancelIfNeed(const QString& messageKey);
    // The progress window's Cancel: on "Abort" the job is cancelled and the jobs behind it dropped.
    void cancelButton();
    // The process is ending: without a question the job being processed is cancelled as after
    // "Abort" and every queued job is dropped.
    void abortForQuit();

    // TaskController.
    void setServer(Platform::TaskChannel<TaskMethods> task, int tag) override;
    void notifyJobState(int state) override;
    void setCaption(QString text, int field) override;
    void setProgress(double value) override;
    void setProgressMax(double maximum) override;
    void setProgressIndeterminate(bool indeterminate) override;
    void setProgressAnimation(bool animate) override;

private:
    friend class Platform::SharedInstance<JobQueue>;
    struct Job {
        RunId run = kNoRun;
        std::unique_ptr<taskInfo> info;
    };

    JobQueue();
    void _startOneTask();
    void _closeProgressWindow();
    void _startNextJobOrEnd();
    void _endOfJobs();
    void _dropJobsBehindCurrent();
    void _cancelCurrentTask();
    void _showProgress();
    void _endWorker();

    View* m_view = nullptr;
    Platform::TaskChannel<TaskMethods> _task;
    std::unique_ptr<TaskWorkThread> m_worker;
    std::deque<Job> _jobList;
    bool _isSending = false;
    std::vector<EndCallback> m_endCallbacks;
    // The tasks' calls arrive through it; the queue's delayed steps die with it.
    QObject m_receiver;
    double m_progress = 0;
    double m_maximum = 0;
    bool m_indeterminate = false;
    bool m_animated = false;
};
