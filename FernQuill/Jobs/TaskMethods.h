#pragma once

class taskInfo;

// A job task as the queue controller sees it. Every operation is one-way: the controller sends
// it through the task's channel and it runs on the task's worker thread between steps.
class TaskMethods {
public:
    virtual ~TaskMethods() = default;

    // The job, handed over by address: the record stays the queue's.
    virtual void setJob(const taskInfo* job) = 0;
    // Progress 0, running, then resume.
    virtual void start() = 0;
    // Not running; the scheduled step is withdrawn.
    virtual void stop() = 0;
    // Paused; the scheduled step is withdrawn.
    virtual void pause() = 0;
    // When running and not paused, the next step is scheduled after delayBetweenSteps.
    virtual void resume() = 0;
    virtual void cancel() = 0;
    // Closes the task's channel, which ends the worker thread.
    virtual void exitThread() = 0;
};
