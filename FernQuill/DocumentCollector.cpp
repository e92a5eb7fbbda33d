#include "FernQuill/DocumentCollector.h"

#include <QFileInfo>

DocumentCollector::Refusal DocumentCollector::testDocument(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Refusal::NotFound;
    if (info.isDir())
        return Refusal::Folder;
    return Refusal::None;
}

bool DocumentCollector::append(const QString& path)
{
    if (m_runActive) {
        m_waiting << path;
        return false;
    }
    m_filePathList << path;
    return true;
}

void DocumentCollector::launchFinished()
{
    if (!m_filePathList.isEmpty())
        m_isAutoQuit = true;
    m_launchFinished = true;
    m_isResignedActiveAfterFinishLaunching = false;
}

void DocumentCollector::resignedActive()
{
    if (m_launchFinished)
        m_isResignedActiveAfterFinishLaunching = true;
}

void DocumentCollector::dropFilesAccepted()
{
    if (!m_isResignedActiveAfterFinishLaunching)
        m_isAutoQuit = true;
}

bool DocumentCollector::runEnded()
{
    m_runActive = false;
    m_filePathList = m_waiting;
    m_waiting.clear();
    return !m_filePathList.isEmpty();
}
