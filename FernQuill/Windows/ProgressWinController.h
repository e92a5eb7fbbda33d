#pragma once

#include "FernLoft/DestinationInfo.h"
#include "FernQuill/TaskController.h"
#include "FernQuill/TaskMethods.h"
#include "Platform/PlistValue.h"
#include "Platform/TaskChannel.h"

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TaskWorkThread;
class taskInfo;

namespace Ui {
class Progress;
}

// The job queue and its progress window (main thread only). Queued jobs are sent or written one
// at a time, each by a job task on a worker thread of its own; the task reports to this
// controller through one-way calls. After a job has ended the window closes 0.1 s later and the
// next job starts another 0.1 s later; after the last one the end callback runs. Both delays are
// held while a modal session (an alert) is open.
class ProgressWinController : public TaskController {
public:
    using EndCallback = std::function<void(ProgressWinController&)>;

    static ProgressWinController& sharedInstance();
    ~ProgressWinController() override;
    ProgressWinController(const ProgressWinController&) = delete;
    ProgressWinController& operator=(const ProgressWinController&) = delete;

    // The window, loaded from its description on first use.
    QWidget* window();

    void addJobInfo(const QString& path, const DestinationInfo& destination,
                    const std::optional<Platform::PlistDict>& printOption, bool useServerSetting, bool saveToFile);
    // Nothing while sending or with an empty queue; otherwise keeps the callback when one is
    // given and starts the first job.
    void startJobs(EndCallback callback);
    // Empties the queue; the job of a running task stays until that job has ended.
    void freeAllJobs();
    bool isSending() const { return _isSending; }
    qsizetype jobCount() const { return qsizetype(_jobList.size()); }
    // Pauses the task, asks "Abort" or "Continue" with the key's text, cancels the task on
    // anything but "Continue", resumes it, and returns the alert's answer.
    int showAlertAndCancelIfNeed(const QString& messageKey);
    // The window's Cancel button.
    void cancelButton();

    // TaskController.
    void setServer(Platform::TaskChannel<TaskMethods> task, int tag) override;
    void notifyJobState(int state) override;
    void setCaption(QString text, int field) override;
    void setProgress(double value) override;
    void setProgressMax(double maximum) override;
    void setProgressIndeterminate(bool indeterminate) override;
    void setProgressAnimation(bool animate) override;

private:
    ProgressWinController();
    void windowDidLoad();
    void _startOneTask();
    void _closeProgressWindow();
    void _startNextJobOrEnd();
    void _endOfJobs();
    void _dropJobsBehindCurrent();
    void _showProgress();
    void _centerAndShow();
    void _hideAndSaveFrame();
    void _endWorker();
    static void _dropWindow();

    std::unique_ptr<Ui::Progress> m_ui;
    std::unique_ptr<QWidget> m_window;
    Platform::TaskChannel<TaskMethods> _task;
    std::unique_ptr<TaskWorkThread> m_worker;
    std::deque<std::unique_ptr<taskInfo>> _jobList;
    bool _isSending = false;
    EndCallback m_endCallback;
    // The tasks' calls arrive through it; the queue's delayed steps die with it.
    QObject m_receiver;
    double m_progress = 0;
    double m_maximum = 0;
    bool m_indeterminate = false;
    bool m_animated = false;
};
