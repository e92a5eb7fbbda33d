/*
 * Sorts incoming document paths into the list for the next run and those held back while a run is
 * active, and keeps the flags that decide auto-quit. A run is bracketed by runStarted and
 * runEnded, and runEnded promotes the held paths; testDocument stands apart and touches no state.
 */
#include "FernQuill/DocumentCollector.h"

#include "Platform/OutsideFile.h"

#include <QFileInfo>

#include <unistd.h>

DocumentCollector::Refusal DocumentCollector::testDocument(const QString& path)
{
    if (path.isEmpty())
        return Refusal::NotFound;
    if (QFileInfo(path).isDir())
        return Refusal::Folder;
    Platform::OutsideFileFailure failure = Platform::OutsideFileFailure::None;
    const int fd = Platform::openOutsideFile(path, Platform::kDocumentRules, &failure);
    if (fd >= 0) {
        ::close(fd);
        return Refusal::None;
    }
    switch (failure) {
    case Platform::OutsideFileFailure::NotFound:
        // A name whose bytes were not valid text reaches us with replacement characters, and
        // those name nothing.
        return path.contains(QChar::ReplacementCharacter) ? Refusal::UnreadableName : Refusal::NotFound;
    case Platform::OutsideFileFailure::NotRegularFile:
        return Refusal::NotRegularFile;
    default:
        return Refusal::Unreadable;
    }
}

bool DocumentCollector::append(const QString& path)
{
    if (m_runActive) {
        m_waiting << path;
        // No run is requested now; runEnded reports the held paths when the active run is over.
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
    // A deactivation during launch does not count, so it cannot stop a later drop command from
    // turning auto-quit on.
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
