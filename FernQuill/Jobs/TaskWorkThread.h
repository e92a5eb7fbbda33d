#pragma once

#include "FernQuill/Jobs/TaskObject.h"

#include <QThread>

// The worker thread of one job task, owned by the queue controller. Destroying it ends the
// thread's event loop and waits for the thread; the controller does so after the task has ended.
class TaskWorkThread : public QThread {
public:
    TaskWorkThread(const Platform::TaskChannel<TaskController>& parent, int tag, TaskObject::Factory factory);
    ~TaskWorkThread() override;

protected:
    void run() override;

private:
    Platform::TaskChannel<TaskController> m_parent;
    int m_tag;
    TaskObject::Factory m_factory;
};
