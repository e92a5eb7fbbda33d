#pragma once

#include "FernLoft/DestinationInfo.h"
#include "FernQuill/Jobs/JobQueue.h"
#include "FernQuill/ScriptArguments.h"
#include "Platform/PlistValue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// One run of the option window (main thread only): the documents of one burst, the destination
// they go to, the script arguments that stand for the user defaults, and the run's end. The
// window shows the run and hands the user's choices to it; the run queues its documents on the
// job queue, and reports through the callbacks its owner gives it:
// - documentsHandedOver once the run needs the window no more (its documents are queued, or it
//   ended without them), so that documents that waited can start the next run;
// - ended once, when the jobs it queued are done, or at once when it ends without them.
//
// Its documents are the ones still to print (the first is the current one) after the ones
// already queued; the print-order window edits only the former. Abandoning the run drops its own
// queued jobs, never another run's.
class OptionRun : public std::enable_shared_from_this<OptionRun> {
public:
    struct Callbacks {
        std::function<void(OptionRun&)> documentsHandedOver;
        std::function<void(OptionRun&)> ended;
    };

    // What the window does next for the run.
    enum class Step {
        ShowWindowWithoutDocument, // a run without documents
        ShowWindow,                // for the current document
        QueueWithoutWindow,        // the current document, with the options shown
        Finish,                    // every document is queued
    };

    static std::shared_ptr<OptionRun> create(QStringList documents, std::optional<Platform::PlistDict> scriptArguments,
                                             Callbacks callbacks, JobQueue& queue = JobQueue::sharedInstance());
    OptionRun(const OptionRun&) = delete;
    OptionRun& operator=(const OptionRun&) = delete;

    JobQueue::RunId id() const { return m_id; }

    // A launcher's printer-list file in first place: its lines become the run's destination list
    // (empty when it cannot be read) and it leaves the documents. Only the first path counts.
    void takePrinterListFile();
    const QStringList& printerList() const { return m_printerList; }
    // The script's "toPrinter" while script arguments are held, else the printer list's first line.
    std::optional<DestinationInfo> loadDestination() const;

    const ScriptArguments& scriptArguments() const { return m_scriptArguments; }
    // The flag from the script arguments while they are held, else the user default.
    bool boolValueForKey(const QString& key) const;
    // Script arguments held and "isPrintWithoutDlg" on.
    bool isDirectPrint() const;
    // A direct print of several documents without "isPassPrintOrderDlg" shows the print order first.
    bool needsPrintOrder() const;

    // Every document of the run, queued ones first.
    QStringList documents() const { return m_queued + m_toPrint; }
    const QStringList& documentsToPrint() const { return m_toPrint; }
    qsizetype queuedCount() const { return m_queued.size(); }
    bool isMulti() const { return m_queued.size() + m_toPrint.size() > 1; }
    QString currentDocument() const { return m_toPrint.value(0); }

    // The print-order window's answer for the documents still to print: 0 (Cancel) ends the
    // run without jobs; otherwise they become the edited list, and with none left the run
    // finishes with what it queued, or ends without jobs when it queued none.
    void printOrderDidEnd(int result, const QStringList& edited);

    Step nextStep(bool sameSettingsOn) const;
    // Queues the current document with its options; the next one becomes current.
    void queueCurrent(const DestinationInfo& destination, const std::optional<Platform::PlistDict>& printOption,
                      bool useServerSetting, bool saveToFile);
    // Every document is queued: the queue starts and the run ends with its jobs.
    void finish();
    // The window was closed or cancelled, or the run cannot go on: its queued jobs are dropped and
    // it ends without them.
    void abandon();
    // The documents are handed over (queued, or the run ended): no window is shown for it again.
    bool isHandedOver() const { return m_handedOver; }
    bool hasEnded() const { return m_ended; }

    // 1 once "Print" has been pressed in this run: no later document gets stored options applied.
    int multFileRestoreFlag() const { return m_multFileRestoreFlag; }
    void printPressed() { m_multFileRestoreFlag = 1; }

private:
    OptionRun(QStringList documents, std::optional<Platform::PlistDict> scriptArguments, Callbacks callbacks,
              JobQueue& queue);
    void _handOver();
    void _end();

    JobQueue& m_queue;
    JobQueue::RunId m_id;
    Callbacks m_callbacks;
    QStringList m_toPrint;
    QStringList m_queued;
    QStringList m_printerList;
    ScriptArguments m_scriptArguments;
    int m_multFileRestoreFlag = 0;
    bool m_handedOver = false;
    bool m_ended = false;
};
