/*
 * Drives one print job through a helper tool as a state machine: doCalculationStep runs the
 * handler for _phase, and the handler sets the next phase and, where it changes, the pause before
 * it. Commands that need an answer pass through _exchange, which turns silence into an exception;
 * _sendAccepted also demands "OK\n". A failure or a cancel before kPhaseJobEnd jumps to that
 * phase, so the document is closed on those paths too. initForParent and doSetJob have to run
 * before the first step.
 */
#include "FernQuill/Jobs/SendFileTask.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/StringExtensions.h"
#include "FernLoft/Fetch/WexcombeWrapper.h"
#include "FernQuill/Jobs/JobKeys.h"
#include "FernQuill/Jobs/taskInfo.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The numeric order matters: doCancel picks its work by ranges of these values, and a phase below
// kPhaseJobEnd means that the document still has to be closed. A new phase must be placed so that
// those comparisons still hold.
enum Phase {
    kPhaseBegin = 0,
    kPhaseJobStart = 1,
    kPhaseExaminePAPStatus = 2,
    kPhaseConnectPAP = 3,
    kPhaseSendHeader = 4,
    kPhaseSendPrintOption = 5,
    kPhaseSendRawDataTag = 6,
    kPhaseSendRawData = 7,
    kPhaseSendLastTag = 8,
    kPhaseJobEnd = 9,
    kPhaseFinish = 10,
};

// Answers are compared whole, so "OK" without its line feed counts as refused.
const QByteArray kAccepted = "OK\n";
const QByteArray kConnect = "connect\n";
const QByteArray kHeader = "header\n";
const QByteArray kOption = "option\n";
const QByteArray kRawTag = "rawtag\n";
const QByteArray kRawData = "rawdata\n";
const QByteArray kLastTag = "lasttag\n";
const QByteArray kCancel = "cancel\n";
const QByteArray kClose = "close\n";

// A command's payload: the count in decimal on a line of its own, then the bytes counted.
QByteArray counted(const QByteArray& command, quint64 count)
{
    // A full segment travels as "rawdata\n4096\n" and its bytes; an empty one is "rawdata\n0\n"
    // with nothing after it.
    return command + QByteArray::number(count) + '\n';
}

// The alert localises the reason.
[[noreturn]] void raise(const QString& name, const QString& reasonKey)
{
    throw Platform::Exception(BSLocalizedString(name), reasonKey);
}

// The format is localised here because the path has to be filled into the translated text; the
// finished reason is no longer a key.
[[noreturn]] void raiseWithPath(const QString& name, const QString& formatKey, const QString& path)
{
    throw Platform::Exception(BSLocalizedString(name), Platform::cocoaFormat(BSLocalizedString(formatKey), path));
}

QString forLog(const QByteArray& answer)
{
    return Platform::Log::nameForLog(QString::fromLatin1(answer));
}

// Guards sharedPacing(). A local static is built on first use, so a call during another file's
// static initialisation finds it ready.
std::mutex& pacingMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the one shared value: hold pacingMutex() for as long as the reference is
// used.
SendFileTask::Pacing& sharedPacing()
{
    static SendFileTask::Pacing pacing;
    return pacing;
}

} // namespace

SendFileTask::Pacing SendFileTask::pacing()
{
    const std::lock_guard lock(pacingMutex());
    return sharedPacing();
}

// A task copies the pacing in initForParent, so a change here leaves tasks already initialised
// with their old attempts and pauses.
void SendFileTask::setPacing(const Pacing& pacing)
{
    const std::lock_guard lock(pacingMutex());
    sharedPacing() = pacing;
}

SendFileTask::SendFileTask() = default;
SendFileTask::~SendFileTask() = default;

void SendFileTask::initForParent(const Platform::TaskChannel<TaskController>& parent, int tag)
{
    TaskObject::initForParent(parent, tag);
    m_pacing = pacing();
    _connectionRetryCount = m_pacing.connectionAttempts;
    _phase = kPhaseBegin;
    _delay = stepDelay();
    _isCanceled = false;
}

// Keeps the pointer without owning the job, which has to outlive the steps: phase 0 already reads
// its path.
void SendFileTask::doSetJob(const taskInfo* job)
{
    _jobInfo = job;
}

void SendFileTask::doCalculationStep()
{
    try {
        _runPhase();
    } catch (const Platform::Exception& exception) {
        // The printer holds an open connection until it is told; a failure leaves it nothing more.
        _closePAP();
        showExceptionAndFail(exception);
        // A failure in the closing or ending phase leaves the phase as it is, so the job never
        // steps backwards.
        if (_phase < kPhaseJobEnd) {
            _phase = kPhaseJobEnd;
            _delay = stepDelay();
        }
    }
}

void SendFileTask::_runPhase()
{
    switch (_phase) {
    case kPhaseBegin:
        beginJobSteps(_jobInfo->srcFilePath());
        _phase = kPhaseJobStart;
        break;
    case kPhaseJobStart:
        _jobStart();
        break;
    case kPhaseExaminePAPStatus:
        _examinePAPStataus();
        break;
    case kPhaseConnectPAP:
        _connectPAP();
        break;
    case kPhaseSendHeader:
        _sendHeader();
        break;
    case kPhaseSendPrintOption:
        _sendPrintOption();
        break;
    case kPhaseSendRawDataTag:
        _sendRawDataTag();
        break;
    case kPhaseSendRawData:
        _sendRawData();
        break;
    case kPhaseSendLastTag:
        _sendLastTag();
        break;
    case kPhaseJobEnd:
        _jobEnd();
        break;
    default:
        endJobSteps(_isCanceled);
        break;
    }
}

void SendFileTask::_jobStart()
{
    _setStatusCaption(JobKeys::kStrJobStart);
    const QString& path = _jobInfo->srcFilePath();
    Platform::OutsideFileFailure failure = Platform::OutsideFileFailure::None;
    if (!Platform::openOutsideFile(_srcFile, path, Platform::kDocumentRules, &failure))
        raiseWithPath(JobKeys::kFileNotFound, JobKeys::kMsgFileNotFound, path);
    mParent.send(&TaskController::setCaption,
                 Platform::cocoaFormat(BSLocalizedString(JobKeys::kStrProgressWinTitleSuffix),
                                       _jobInfo->destination().nbpObject()),
                 TaskController::kCaptionTitle);
    _phase = kPhaseExaminePAPStatus;
}

// A busy printer leaves the phase unchanged, so the next step asks again after busyDelay. Waiting
// this way uses up no connection attempt.
void SendFileTask::_examinePAPStataus()
{
    _setStatusCaption(JobKeys::kStrExaminePAPStataus);
    switch (WexcombeWrapper::papStatus(_jobInfo->destination())) {
    case WexcombeWrapper::PapStatus::Idle:
        _phase = kPhaseConnectPAP;
        // Undoes the long pause that a busy status or a refused connect left in _delay.
        _delay = stepDelay();
        break;
    case WexcombeWrapper::PapStatus::Busy:
        _setStatusCaption(JobKeys::kStrPrinterIsBusy);
        _delay = m_pacing.busyDelay;
        break;
    case WexcombeWrapper::PapStatus::Failed:
        raise(JobKeys::kAppleTalkError, JobKeys::kMsgCouldNotConnectToPrinter);
    }
}

void SendFileTask::_connectPAP()
{
    // The count drops with each refused connect. With 2 attempts, two refusals bring it to 0, and
    // the third arrival here fails before the tool is opened.
    if (_connectionRetryCount <= 0)
        raise(JobKeys::kAppleTalkError, JobKeys::kMsgCouldNotConnectToPrinter);
    _setStatusCaption(JobKeys::kStrConnectPAP);
    if (!_papTask.open(_jobInfo->destination()))
        raise(JobKeys::kAppleTalkError, JobKeys::kMsgCouldNotConnectToPrinter);
    const QByteArray answer = _exchange(kConnect);
    if (answer == kAccepted) {
        _phase = kPhaseSendHeader;
        _delay = stepDelay();
        return;
    }
    // No connection was made: the tool goes before the next status query.
    Platform::Log::line(u"##### connect refused with "_s + forLog(answer));
    _papTask.end();
    --_connectionRetryCount;
    _phase = kPhaseExaminePAPStatus;
    _delay = m_pacing.refusedDelay;
}

void SendFileTask::_sendHeader()
{
    mParent.send(&TaskController::setProgressIndeterminate, false);
    mParent.send(&TaskController::setProgressAnimation, false);
    _setStatusCaption(JobKeys::kStrSendHeader);
    _sendAccepted(kHeader);
    _phase = kPhaseSendPrintOption;
}

void SendFileTask::_sendPrintOption()
{
    _setStatusCaption(JobKeys::kStrSendPrintOption);
    const QByteArray text = _jobInfo->buildPrintOptionChars(u"\t\t"_s, QString(),
                                                            AppPreference::sharedInstance().stringEncodingForServer());
    // The count is that of the encoded bytes, not of characters, so it also fits encodings that
    // use several bytes for one character.
    _sendAccepted(counted(kOption, quint64(text.size())) + text);
    _phase = kPhaseSendRawDataTag;
}

void SendFileTask::_sendRawDataTag()
{
    _setStatusCaption(JobKeys::kStrSendRawDataTag);
    // Measured once: this number goes to the printer as the promised length, sets the progress
    // maximum and bounds the segments. Bytes appended to the document later are not sent.
    _fileLength = quint64(_srcFile.size());
    if (!_srcFile.seek(0))
        raiseWithPath(JobKeys::kFileNotFound, JobKeys::kFmtFailToOpenFile, _jobInfo->srcFilePath());
    m_sentBytes = 0;
    setCurProgress(0, true);
    setWorkingMaximum(_fileLength);
    _sendAccepted(counted(kRawTag, _fileLength));
    _setStatusCaption(JobKeys::kStrSendRawData);
    _phase = kPhaseSendRawData;
}

void SendFileTask::_sendRawData()
{
    const bool last = _sendSegment();
    if (progressUpdateIsDue(last)) {
        setCurProgress(double(m_sentBytes), true);
        mParent.send(&TaskController::setCaption,
                     Platform::cocoaFormat(u"%@/%@%@"_s, SizeToString(m_sentBytes), SizeToString(_fileLength),
                                           BSLocalizedString(JobKeys::kStrSentBytesSuffix)),
                     TaskController::kCaptionSize);
    }
    // Segments follow each other without a pause; _sendLastTag restores the normal delay.
    _delay = 0;
    if (last)
        _phase = kPhaseSendLastTag;
}

bool SendFileTask::_sendSegment()
{
    // The cap keeps m_sentBytes from passing _fileLength, so the unsigned subtraction cannot wrap.
    const qint64 wanted = std::min<qint64>(kSegmentBytes, qint64(_fileLength - m_sentBytes));
    const QByteArray segment = _srcFile.read(wanted);
    // The length tag promised the length measured before; a document that got shorter since
    // cannot fill it.
    if (segment.size() != wanted)
        raiseWithPath(JobKeys::kFileNotFound, JobKeys::kFmtFailToOpenFile, _jobInfo->srcFilePath());
    const QByteArray answer = _exchange(counted(kRawData, quint64(segment.size())) + segment);
    if (answer != kAccepted) {
        Platform::Log::line(Platform::cocoaFormat(u"##### Error %@ while sending segment"_s, forLog(answer)));
        raise(JobKeys::kAppleTalkError, JobKeys::kMsgPapSendRefused);
    }
    m_sentBytes += quint64(segment.size());
    // A segment shorter than 4096 bytes marks the end. 10000 bytes go as 4096, 4096 and 1808; 8192
    // bytes go as 4096, 4096 and an empty segment, and an empty document as one empty segment.
    return segment.size() < kSegmentBytes;
}

void SendFileTask::_sendLastTag()
{
    mParent.send(&TaskController::setProgressIndeterminate, true);
    mParent.send(&TaskController::setProgressAnimation, true);
    _setStatusCaption(JobKeys::kStrAttemptQuitJob);
    // An answer other than "OK\n" is logged and the job still counts as sent, whereas no answer at
    // all throws in _exchange and fails it.
    const QByteArray answer = _exchange(kLastTag);
    if (answer != kAccepted)
        Platform::Log::line(u"##### lasttag answered with "_s + forLog(answer));
    // The document is with the printer by now: a close that goes wrong is only logged.
    if (!_closePAP())
        Platform::Log::line(u"##### the connection did not close cleanly"_s);
    _phase = kPhaseJobEnd;
    _delay = stepDelay();
}

// Uses the session directly instead of _exchange, because it runs inside the exception handler and
// must not throw for a missing answer. A second call finds nothing open and returns true, so the
// failure and cancel paths can call it without checking.
bool SendFileTask::_closePAP()
{
    if (!_papTask.isOpen())
        return true;
    const std::optional<QByteArray> answer = _papTask.exchange(kClose);
    _papTask.end();
    return answer == kAccepted;
}

// Sends the command but leaves the tool running; doCancel calls _closePAP afterwards to end it.
void SendFileTask::_cancelJob()
{
    if (!_papTask.isOpen())
        return;
    const std::optional<QByteArray> answer = _papTask.exchange(kCancel);
    if (answer != kAccepted)
        Platform::Log::line(u"##### cancel answered with "_s + (answer ? forLog(*answer) : u"nothing"_s));
}

// Reached after success, failure and cancel alike, possibly before the document was opened;
// closing an unopened QFile does nothing.
void SendFileTask::_jobEnd()
{
    _setStatusCaption(JobKeys::kStrJobEnd);
    _srcFile.close();
    _phase = kPhaseFinish;
    _delay = stepDelay();
}

QByteArray SendFileTask::_exchange(const QByteArray& bytes)
{
    const std::optional<QByteArray> answer = _papTask.exchange(bytes);
    if (!answer)
        raise(JobKeys::kAppleTalkError, JobKeys::kMsgCouldNotConnectToPrinter);
    return *answer;
}

void SendFileTask::_sendAccepted(const QByteArray& bytes)
{
    const QByteArray answer = _exchange(bytes);
    if (answer == kAccepted)
        return;
    // Logs the command's name up to the first line feed, so "option\n120\n..." appears as "option"
    // and the print-option text stays out of the log.
    Platform::Log::line(
        Platform::cocoaFormat(u"##### %@ refused with %@"_s, forLog(bytes.left(bytes.indexOf('\n'))), forLog(answer)));
    raise(JobKeys::kAppleTalkError, JobKeys::kMsgPapSendRefused);
}

// The cancel command has to precede the close, which ends the tool. In kPhaseSendLastTag the whole
// document has been sent, so the connection is just closed. From kPhaseJobEnd on, the flag alone
// is set, and endJobSteps receives it in the last phase.
void SendFileTask::doCancel()
{
    _isCanceled = true;
    if (_phase >= kPhaseConnectPAP && _phase <= kPhaseSendRawData)
        _cancelJob();
    if (_phase >= kPhaseConnectPAP && _phase <= kPhaseSendLastTag)
        _closePAP();
    if (_phase <= kPhaseSendLastTag) {
        _phase = kPhaseJobEnd;
        _delay = stepDelay();
    }
}
