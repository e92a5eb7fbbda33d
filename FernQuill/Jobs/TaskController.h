#pragma once

#include "Platform/TaskChannel.h"

#include <QString>

class TaskMethods;

// The queue controller as a job task sees it. Every operation is one-way: the task sends it
// through the controller's channel and it runs on the main thread.
class TaskController {
public:
    // Job states of notifyJobState.
    static constexpr int kJobStarts = 1;
    static constexpr int kJobEnded = 2; // done, failed or cancelled
    static constexpr int kJobFailed = 3;

    // Caption fields of setCaption.
    static constexpr int kCaptionTitle = 0;
    static constexpr int kCaptionFile = 1; // the text is a path; its display name is shown
    static constexpr int kCaptionSize = 2;
    static constexpr int kCaptionStatus = 3;

    virtual ~TaskController() = default;

    // Hands the new task, as its channel, to the controller.
    virtual void setServer(Platform::TaskChannel<TaskMethods> task, int tag) = 0;
    virtual void notifyJobState(int state) = 0;
    virtual void setCaption(QString text, int field) = 0;
    virtual void setProgress(double value) = 0;
    virtual void setProgressMax(double maximum) = 0;
    virtual void setProgressIndeterminate(bool indeterminate) = 0;
    // Starts or stops the bar's animation.
    virtual void setProgressAnimation(bool animate) = 0;
};
