#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The documents that reach the printing application and the runs they start. Documents that
// arrive while a run is under way (from its start until its documents are handed to the queue or
// its window closes) wait and make up the next run; every other document joins the list that the
// next run takes. Auto-quit is decided here: documents opened before launch finished, and a
// "drop files" command accepted before the application was first deactivated, turn it on;
// nothing turns it off.
class DocumentCollector {
public:
    // NotRegularFile: a FIFO, a device or a socket; Unreadable: there, but this user may not read
    // it; UnreadableName: a name whose bytes were not text, which no longer names the file.
    enum class Refusal { None, NotFound, Folder, NotRegularFile, Unreadable, UnreadableName };

    // Why a path cannot be printed, if it cannot. The document is opened as the job will open it.
    static Refusal testDocument(const QString& path);

    // Adds an accepted document; true when a run should be requested for it.
    bool append(const QString& path);
    // The list the next run takes (the run removes the printer-list file from it in place).
    QStringList& filePathList() { return m_filePathList; }

    // True when documents were collected before this moment (auto-quit is then on).
    void launchFinished();
    bool isLaunchFinished() const { return m_launchFinished; }
    void resignedActive();
    // A "drop files" command whose documents were all accepted turns auto-quit on unless the application was
    // deactivated since launch finished.
    void dropFilesAccepted();
    bool isAutoQuit() const { return m_isAutoQuit; }

    // The "drop files" arguments for the next run, replacing any held; the run takes them.
    void setScriptArguments(const Platform::PlistDict& arguments) { m_scriptArguments = arguments; }
    std::optional<Platform::PlistDict> takeScriptArguments() { return std::exchange(m_scriptArguments, std::nullopt); }

    void runStarted() { m_runActive = true; }
    // Empties the run's list; the waiting documents move into it. True when a run should be
    // requested for them.
    bool runEnded();
    bool isRunActive() const { return m_runActive; }
    bool hasWaitingDocuments() const { return !m_waiting.isEmpty(); }

    // Auto-quit is on and no run is under way or waiting for its start.
    bool shouldQuit() const { return m_isAutoQuit && !m_runActive && m_waiting.isEmpty() && m_filePathList.isEmpty(); }

private:
    QStringList m_filePathList;
    QStringList m_waiting;
    std::optional<Platform::PlistDict> m_scriptArguments;
    bool m_isAutoQuit = false;
    bool m_launchFinished = false;
    bool m_isResignedActiveAfterFinishLaunching = false;
    bool m_runActive = false;
};
