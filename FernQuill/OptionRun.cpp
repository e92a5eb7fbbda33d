/*
 * Takes a run's documents from the to-print list to the job queue and reports its end. Each queued
 * document moves from m_toPrint to m_queued, and nextStep picks the window's next action from
 * those two lists. The run closes through finish or abandon, both of which hand over before they
 * report the end; m_handedOver and m_ended make each report happen once.
 */
#include "FernQuill/OptionRun.h"

#include "FernQuill/AppKeys.h"
#include "FernQuill/PrinterListFile.h"
#include "Platform/UserDefaults.h"

std::shared_ptr<OptionRun> OptionRun::create(QStringList documents, std::optional<Platform::PlistDict> scriptArguments,
                                             Callbacks callbacks, JobQueue& queue)
{
    // The constructor is private, so make_shared cannot call it; finish needs the shared ownership
    // for shared_from_this.
    return std::shared_ptr<OptionRun>(
        new OptionRun(std::move(documents), std::move(scriptArguments), std::move(callbacks), queue));
}

OptionRun::OptionRun(QStringList documents, std::optional<Platform::PlistDict> scriptArguments, Callbacks callbacks,
                     JobQueue& queue)
    : m_queue(queue), m_id(JobQueue::newRunId()), m_callbacks(std::move(callbacks)), m_toPrint(std::move(documents))
{
    if (scriptArguments)
        m_scriptArguments.load(*scriptArguments);
}

void OptionRun::takePrinterListFile()
{
    if (m_toPrint.isEmpty() || !PrinterListFile::isPrinterListPath(m_toPrint.first()))
        return;
    // An unreadable file gives an empty list and is still removed below, so it is never printed as
    // a document.
    m_printerList = PrinterListFile::readLines(m_toPrint.first()).value_or(QStringList());
    m_toPrint.removeFirst();
}

std::optional<DestinationInfo> OptionRun::loadDestination() const
{
    // Held script arguments decide alone: the printer list is not consulted even when they give no
    // destination.
    if (m_scriptArguments.isHeld())
        return m_scriptArguments.destination();
    return PrinterListFile::destinationFromLines(m_printerList);
}

bool OptionRun::boolValueForKey(const QString& key) const
{
    return m_scriptArguments.boolValueForKey(key, Platform::UserDefaults::standardUserDefaults());
}

bool OptionRun::isDirectPrint() const
{
    return m_scriptArguments.isHeld() && boolValueForKey(AppKeys::kIsPrintWithoutDlg);
}

bool OptionRun::needsPrintOrder() const
{
    return isDirectPrint() && m_toPrint.size() > 1 && !boolValueForKey(AppKeys::kIsPassPrintOrderDlg);
}

void OptionRun::printOrderDidEnd(int result, const QStringList& edited)
{
    if (result == 0) {
        abandon();
        return;
    }
    m_toPrint = edited;
    if (!m_toPrint.isEmpty())
        return;
    // An emptied list can still leave jobs queued earlier in the run, and those are to be printed.
    if (m_queued.isEmpty())
        abandon();
    else
        finish();
}

OptionRun::Step OptionRun::nextStep(bool sameSettingsOn) const
{
    if (m_queued.isEmpty() && m_toPrint.isEmpty())
        return Step::ShowWindowWithoutDocument;
    if (m_toPrint.isEmpty())
        return Step::Finish;
    // Reached only with a current document; either switch is enough to skip the window.
    if (!sameSettingsOn && !boolValueForKey(AppKeys::kIsPrintWithoutDlg))
        return Step::ShowWindow;
    return Step::QueueWithoutWindow;
}

void OptionRun::queueCurrent(const DestinationInfo& destination, const std::optional<Platform::PlistDict>& printOption,
                             bool useServerSetting, bool saveToFile)
{
    if (m_toPrint.isEmpty() || m_handedOver)
        return;
    const QString path = m_toPrint.takeFirst();
    m_queue.addJobInfo(m_id, path, destination, printOption, useServerSetting, saveToFile);
    m_queued << path;
}

void OptionRun::finish()
{
    if (m_handedOver)
        return;
    // The queue keeps the run alive until its end.
    std::shared_ptr<OptionRun> self = shared_from_this();
    const bool started = m_queue.startJobs([self] { self->_end(); });
    _handOver();
    // When the queue did not start, the run ends here; the check in _end keeps a second call from
    // reporting again.
    if (!started)
        _end();
}

void OptionRun::abandon()
{
    if (m_handedOver)
        return;
    m_queue.dropJobsOfRun(m_id);
    _handOver();
    _end();
}

void OptionRun::_handOver()
{
    // Set before the callback, so that finish, abandon or queueCurrent called from within it
    // returns at once.
    m_handedOver = true;
    m_scriptArguments.clear();
    m_multFileRestoreFlag = 0;
    if (m_callbacks.documentsHandedOver)
        m_callbacks.documentsHandedOver(*this);
}

void OptionRun::_end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_callbacks.ended)
        m_callbacks.ended(*this);
}
