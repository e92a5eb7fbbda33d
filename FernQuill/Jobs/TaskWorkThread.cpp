/*
 * Keeps a task's whole life inside run(); the destructor joins the thread before the members that
 * run() uses are destroyed.
 */
#include "FernQuill/Jobs/TaskWorkThread.h"

TaskWorkThread::TaskWorkThread(const Platform::TaskChannel<TaskController>& parent, int tag,
                               TaskObject::Factory factory)
    : m_parent(parent), m_tag(tag), m_factory(std::move(factory))
{
}

TaskWorkThread::~TaskWorkThread()
{
    quit();
    wait();
}

void TaskWorkThread::run()
{
    TaskObject::_connectWithPorts(m_parent, m_tag, m_factory);
}
