/*
 * Sends one print job to a print server as a series of HTTP requests, one phase a step: ask
 * whether the printer may start, open a session with the print options, send the document in
 * pieces, end the session. Replies go through handleError, which turns transport failures and
 * refusals into exceptions that doCalculationStep shows. m_sessionOpen records whether the server
 * still holds a session to be cancelled; failures and doCancel both rely on it. The server's URL
 * is found in kPhaseExamineCanStart, before the first request, and later requests depend on it.
 */
#include "FernQuill/Jobs/SendFileTaskByHttp.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/PrintServerProtocol.h"
#include "Common/QZHTTPRequest.h"
#include "Common/StringExtensions.h"
#include "FernQuill/Jobs/JobKeys.h"
#include "FernQuill/Jobs/taskInfo.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"
#include "Platform/SystemInfo.h"

#include <atomic>
#include <cerrno>

using namespace Qt::StringLiterals;
namespace Protocol = PrintServerProtocol;

namespace {

// The order matters: a failure or a cancel in a phase before kPhaseJobEnd jumps there, and one in
// a later phase leaves the phase alone.
enum Phase {
    kPhaseBegin = 0,
    kPhaseJobStart = 1,
    kPhaseExamineCanStart = 2,
    kPhaseSendPrintOption = 3,
    kPhaseSendRawData = 4,
    kPhaseSendEndCmd = 5,
    kPhaseJobEnd = 6,
    kPhaseFinish = 7,
};

// The first value is compared with the reply's result code, the other two with its start code, so
// the 2 does not belong to the same scale as the 1 and the 0.
constexpr int kInvalidPrinterResult = 2;
constexpr int kPrinterMayStart = 1;
constexpr int kPrinterCannotStart = 0;

QString command(const char* name)
{
    return QZHTTPRequest::commandString(QString::fromLatin1(name), kFernQuillHttpCmdVer);
}

// The value goes in as it stands: a caller has to escape an '&' itself, as _printerName does, and
// put the '&' between parameters.
QString parameter(const char* name, const QString& value)
{
    return QString::fromLatin1(name) + u'=' + value;
}

[[noreturn]] void raise(const QString& name, const QString& reason)
{
    throw Platform::Exception(BSLocalizedString(name), reason);
}

using Kind = Platform::TransportFailure::Kind;

// The alert of each way a request can fail: the exception name and the key of its reason. Every
// time-out says so; a document that changed under the sender is a file fault, never a server one.
struct FailureAlert {
    // The strings are references, so a row may name only strings that live as long as the table.
    Kind kind;
    const QString& title;
    const QString& reason;
};
const FailureAlert kFailureAlerts[] = {
    {Kind::Refused, JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError},
    {Kind::Reset, JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError},
    {Kind::Unreachable, JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError},
    {Kind::ConnectTimeout, JobKeys::kTimeError, JobKeys::kMsgTimeOutError},
    {Kind::WriteTimeout, JobKeys::kTimeError, JobKeys::kMsgTimeOutError},
    {Kind::FirstDataTimeout, JobKeys::kTimeError, JobKeys::kMsgTimeOutError},
    {Kind::IdleTimeout, JobKeys::kTimeError, JobKeys::kMsgTimeOutError},
    {Kind::OverallTimeout, JobKeys::kTimeError, JobKeys::kMsgTimeOutError},
    {Kind::CutReply, JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError},
    {Kind::ReplyTooLarge, JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError},
    {Kind::BadHead, JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError},
    {Kind::BadStatus, JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError},
    {Kind::BadRequest, JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError},
    {Kind::LocalFile, JobKeys::kFileNotFound, JobKeys::kMsgFileNotFound},
};

// A kind without a row gets the first row's alert, the network error. Kind::Aborted has no row, as
// _raiseTransportFailure deals with it before looking here.
const FailureAlert& failureAlert(Kind kind)
{
    for (const FailureAlert& alert : kFailureAlerts) {
        if (alert.kind == kind)
            return alert;
    }
    return kFailureAlerts[0];
}

// 0 means that no size was set and kSegmentBytes applies.
std::atomic<qint64> g_segmentBytes{0};

} // namespace

qint64 SendFileTaskByHttp::segmentBytes()
{
    const qint64 bytes = g_segmentBytes.load();
    return bytes > 0 ? bytes : kSegmentBytes;
}

// A negative size is stored as 0 and so restores the default: after setSegmentBytes(-5),
// segmentBytes() returns kSegmentBytes.
void SendFileTaskByHttp::setSegmentBytes(qint64 bytes)
{
    g_segmentBytes.store(std::max<qint64>(0, bytes));
}

SendFileTaskByHttp::SendFileTaskByHttp() = default;
SendFileTaskByHttp::~SendFileTaskByHttp() = default;

void SendFileTaskByHttp::initForParent(const Platform::TaskChannel<TaskController>& parent, int tag)
{
    TaskObject::initForParent(parent, tag);
    _phase = kPhaseBegin;
    _delay = stepDelay();
    _isCanceled = false;
}

void SendFileTaskByHttp::doSetJob(const taskInfo* job)
{
    _jobInfo = job;
}

// Lowers each time limit to kCancelLimitMs at most and leaves shorter ones as they are, so that a
// cancel does not hold up the job's end for as long as a normal request could.
Platform::HttpStream::Limits SendFileTaskByHttp::cancelLimits()
{
    Platform::HttpStream::Limits limits = Platform::HttpStream::defaultLimits();
    for (int* limit :
         {&limits.connectMs, &limits.writeStallMs, &limits.firstDataMs, &limits.idleMs, &limits.replyOverallMs})
        *limit = std::min(*limit, kCancelLimitMs);
    return limits;
}

// Accepts a number given as a value or as text. " 12 " gives 12, while "12a", an empty text and a
// missing key give nothing, so a caller can tell an unreadable field from a real 0.
std::optional<int> SendFileTaskByHttp::replyInteger(const Platform::PlistDict& reply, const QString& key)
{
    const Platform::PlistValue* value = reply.find(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        return value->toInt();
    bool ok = false;
    const int number = value->toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

int SendFileTaskByHttp::replyInteger(const Platform::PlistDict& reply, const QString& key, int defaultValue)
{
    return replyInteger(reply, key).value_or(defaultValue);
}

int SendFileTaskByHttp::paramResultCode(const Platform::PlistDict& reply)
{
    return replyInteger(reply, QString::fromLatin1(Protocol::kResult), -1);
}

// A missing or unreadable code gives -1, which is neither kPrinterMayStart nor
// kPrinterCannotStart, so _examineCanStart treats it as a printer that is not ready.
int SendFileTaskByHttp::paramIsStartCode(const Platform::PlistDict& reply)
{
    return replyInteger(reply, QString::fromLatin1(Protocol::kIsStartReply), -1);
}

// Never returns. An abort is thrown as its own type, so that doCalculationStep shows no alert for
// a request that was stopped on purpose.
void SendFileTaskByHttp::_raiseTransportFailure(const Platform::TransportFailure& failure) const
{
    if (failure.kind == Kind::Aborted)
        throw RequestAborted{};
    const FailureAlert& alert = failureAlert(failure.kind);
    if (failure.kind == Kind::LocalFile)
        raise(alert.title, Platform::cocoaFormat(BSLocalizedString(alert.reason), _jobInfo->srcFilePath()));
    raise(alert.title, alert.reason);
}

// The order counts: the reply may be read only once the transport has succeeded. The start code
// can be checked for replies of every command, because one without that field yields -1 and
// passes.
void SendFileTaskByHttp::handleError(const Platform::TransportResult<Platform::PlistDict>& reply) const
{
    if (!reply)
        _raiseTransportFailure(reply.failure());
    if (paramResultCode(*reply) != Protocol::kResultOk)
        raise(JobKeys::kHttpError, JobKeys::kMsgHttpServerError);
    if (paramIsStartCode(*reply) == kPrinterCannotStart)
        raise(JobKeys::kHttpError, JobKeys::kMsgCouldNotConnectToPrinter);
}

// The token belongs to the job, so the job has to outlive any request that is given it.
const Platform::AbortToken* SendFileTaskByHttp::_abortToken() const
{
    return &_jobInfo->requestAbort();
}

// The lock is held until the reply is in, so requests of one task never overlap and a second
// caller waits. _cgiUrl is dereferenced unchecked: _requireCgiUrl must have succeeded before.
Platform::TransportResult<Platform::PlistDict>
SendFileTaskByHttp::sendRequest(const QString& body, const Platform::AbortToken* abort,
                                const std::optional<Platform::HttpStream::Limits>& limits)
{
    const std::lock_guard lock(_lock);
    return QZHTTPRequest::sendCommandText(body, *_cgiUrl, &_jobInfo->destination(), {{}, limits, abort});
}

Platform::TransportResult<Platform::PlistDict> SendFileTaskByHttp::sendRequestBytes(const QByteArray& body,
                                                                                    Platform::StringEncoding encoding)
{
    const std::lock_guard lock(_lock);
    return QZHTTPRequest::sendCommandBytes(body, *_cgiUrl, &_jobInfo->destination(),
                                           {{}, std::nullopt, _abortToken(), encoding});
}

// Passes the open document with an offset and a length instead of the bytes themselves; the prefix
// is the part of the body before them.
Platform::TransportResult<Platform::PlistDict> SendFileTaskByHttp::sendRequestByData(const QByteArray& prefix,
                                                                                     qint64 offset, qint64 length)
{
    const std::lock_guard lock(_lock);
    return QZHTTPRequest::sendCommandBytes(prefix, *_cgiUrl, &_jobInfo->destination(),
                                           {{&_srcFile, offset, length}, std::nullopt, _abortToken()});
}

QString SendFileTaskByHttp::_osVersion() const
{
    return Platform::SystemInfo::shared().clientVersionText();
}

// An '&' in the name would end the field early, so "R&D" is sent as "R%26D". The replacement works
// on a copy and leaves the job's destination unchanged.
QString SendFileTaskByHttp::_printerName() const
{
    QString name = _jobInfo->destination().nbpObject();
    return name.replace(u'&', u"%26"_s);
}

// Looks the URL up once and keeps it in _cgiUrl, which the request methods read directly. The call
// matters for that effect even where its result is ignored.
QUrl SendFileTaskByHttp::_requireCgiUrl()
{
    if (!_cgiUrl)
        _cgiUrl = QZHTTPRequest::fernQuillCgiUrl(_jobInfo->destination().nbpZone());
    if (!_cgiUrl)
        raise(JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError);
    return *_cgiUrl;
}

void SendFileTaskByHttp::doCalculationStep()
{
    try {
        // A RequestAborted leaves _phase and m_sessionOpen untouched, so the doCancel that follows
        // still knows whether there is a session to cancel.
        _runPhase();
    } catch (const RequestAborted&) {
        // The queue's cancel is on its way and decides what follows.
        Platform::Log::line(u"##### the request of phase "_s + QString::number(_phase) + u" was aborted"_s);
    } catch (const Platform::Exception& exception) {
        // The server keeps a session that got data until it is told; a failure leaves it nothing.
        if (m_sessionOpen)
            _cancelJob();
        showExceptionAndFail(exception);
        if (_phase < kPhaseJobEnd) {
            _phase = kPhaseJobEnd;
            _delay = stepDelay();
        }
    }
}

void SendFileTaskByHttp::_runPhase()
{
    switch (_phase) {
    case kPhaseBegin:
        beginJobSteps(_jobInfo->srcFilePath());
        _phase = kPhaseJobStart;
        break;
    case kPhaseJobStart:
        _jobStart();
        break;
    case kPhaseExamineCanStart:
        _examineCanStart();
        break;
    case kPhaseSendPrintOption:
        _sendPrintOption();
        break;
    case kPhaseSendRawData:
        _sendRawData();
        break;
    case kPhaseSendEndCmd:
        _sendEndCmd();
        break;
    case kPhaseJobEnd:
        _jobEnd();
        break;
    default:
        endJobSteps(_isCanceled);
        break;
    }
}

void SendFileTaskByHttp::_jobStart()
{
    _setStatusCaption(JobKeys::kStrJobStart);
    const QString& path = _jobInfo->srcFilePath();
    Platform::OutsideFileFailure failure = Platform::OutsideFileFailure::None;
    if (!Platform::openOutsideFile(_srcFile, path, Platform::kDocumentRules, &failure))
        raise(JobKeys::kFileNotFound, Platform::cocoaFormat(BSLocalizedString(JobKeys::kMsgFileNotFound), path));
    // The title shows the zone because it identifies the server here: _requireCgiUrl derives the
    // URL from the same field.
    mParent.send(&TaskController::setCaption,
                 Platform::cocoaFormat(BSLocalizedString(JobKeys::kStrProgressWinTitleSuffix),
                                       _jobInfo->destination().nbpZone()),
                 TaskController::kCaptionTitle);
    _phase = kPhaseExamineCanStart;
}

void SendFileTaskByHttp::_examineCanStart()
{
    _setStatusCaption(JobKeys::kStrExaminePAPStataus);
    _requireCgiUrl();
    const auto reply =
        sendRequest(command(Protocol::kIsStart) + parameter(Protocol::kPrinter, _printerName()), _abortToken());
    // Without a reply there is no code to read; kResultOk lets the failure pass the printer check
    // and reach handleError, which reports it by its kind.
    const int result = reply ? paramResultCode(*reply) : Protocol::kResultOk;
    // Has to come before handleError, which would report an invalid printer as a general server
    // error.
    if (result == kInvalidPrinterResult || result == Protocol::kResultInvalidPrinter)
        raise(JobKeys::kHttpError, JobKeys::kMsgHttpInvalidPrinter);
    handleError(reply);
    if (paramIsStartCode(*reply) == kPrinterMayStart) {
        _phase = kPhaseSendPrintOption;
        _delay = stepDelay();
        return;
    }
    // Neither "may start" nor "cannot": the printer is not ready. The job ends without data, and
    // as no failure, so that the jobs behind it still go.
    showWarning(JobKeys::kHttpError, JobKeys::kMsgPrinterNotReady);
    _phase = kPhaseJobEnd;
}

void SendFileTaskByHttp::_sendPrintOption()
{
    _setStatusCaption(JobKeys::kStrSendPrintOption);
    const auto encoding = AppPreference::sharedInstance().stringEncodingForServer();
    const Platform::TransportResult<QByteArray> body = _printOptionBody(encoding);
    // A text that could not be encoded becomes a failed reply without any request being sent, so
    // one handleError call covers both cases.
    const Platform::TransportResult<Platform::PlistDict> reply =
        body ? sendRequestBytes(*body, encoding) : Platform::TransportResult<Platform::PlistDict>(body.failure());
    handleError(reply);
    // Without a session number no piece could name its job.
    const std::optional<int> session = replyInteger(*reply, QString::fromLatin1(Protocol::kSessionReply));
    if (!session)
        raise(JobKeys::kHttpError, JobKeys::kMsgHttpServerError);
    _session = *session;
    // From here on a failure or a cancel has to send FQ_CANCEL, which needs the number just
    // stored.
    m_sessionOpen = true;
    // The length is fixed here for the whole job: it sets the progress maximum and the bounds of
    // each piece, and bytes appended later are not sent.
    _fileLength = quint64(_srcFile.size());
    m_sentBytes = 0;
    setCurProgress(0, true);
    setWorkingMaximum(_fileLength);
    _phase = kPhaseSendRawData;
    _delay = 0;
    mParent.send(&TaskController::setProgressAnimation, false);
    mParent.send(&TaskController::setProgressIndeterminate, false);
}

Platform::TransportResult<QByteArray> SendFileTaskByHttp::_printOptionBody(Platform::StringEncoding encoding) const
{
    const QString fields = command(Protocol::kStart) + parameter(Protocol::kPrinter, _printerName()) + u'&' +
                           parameter(Protocol::kClient, u"MacOS_X/"_s + _osVersion()) + u'&';
    const Platform::TransportResult<QByteArray> bytes = QZHTTPRequest::encodedBody(fields, encoding);
    if (!bytes)
        return bytes;
    // The options are appended as bytes already in the server's encoding, so encoding the whole
    // body at the end would convert them twice. The fields before them end in '&' to keep the
    // first option apart.
    return *bytes + _jobInfo->buildPrintOptionChars(u"&"_s, QString(), encoding);
}

void SendFileTaskByHttp::_sendRawData()
{
    const bool last = _sendSegment();
    if (progressUpdateIsDue(last)) {
        setCurProgress(double(m_sentBytes), true);
        mParent.send(&TaskController::setCaption,
                     Platform::cocoaFormat(u"%@/%@%@"_s, SizeToString(m_sentBytes), SizeToString(_fileLength),
                                           BSLocalizedString(JobKeys::kStrSentBytesSuffix)),
                     TaskController::kCaptionSize);
    }
    // Pieces follow each other without a pause until _sendEndCmd restores the delay.
    _delay = 0;
    if (last)
        _phase = kPhaseSendEndCmd;
}

bool SendFileTaskByHttp::_sendSegment()
{
    const qint64 offset = qint64(m_sentBytes);
    // Read once per piece, because the length and the test for the last piece must use the same
    // size even if setSegmentBytes is called meanwhile.
    const qint64 pieceBytes = segmentBytes();
    const qint64 length = std::min<qint64>(pieceBytes, qint64(_fileLength) - offset);
    // The document is sent for the length it had when the job started; a shorter one cannot be.
    if (_srcFile.size() < offset + length) {
        Platform::Log::line(u"##### the document became shorter while it was sent: "_s + _jobInfo->srcFilePath());
        // Raised as a local file failure so that the alert names the document and does not blame
        // the server.
        _raiseTransportFailure({Kind::LocalFile, EIO, 0});
    }
    // kFileSize carries the length of this piece, not of the document. kFileData has to stay last,
    // since the piece's raw bytes follow its '='.
    const QString prefix = command(Protocol::kImage) + parameter(Protocol::kSession, QString::number(_session)) + u'&' +
                           parameter(Protocol::kFilePos, QString::number(offset)) + u'&' +
                           parameter(Protocol::kFileSize, QString::number(length)) + u'&' +
                           QString::fromLatin1(Protocol::kFileData) + u'=';
    handleError(sendRequestByData(prefix.toLatin1(), offset, length));
    // Counted after the server has accepted the piece, so the offset and the progress never
    // include a refused one.
    m_sentBytes += quint64(length);
    // A piece below full size is the last. With a size of 1000, 2500 bytes go as 1000, 1000 and
    // 500, and 2000 bytes as 1000, 1000 and an empty piece.
    return length < pieceBytes;
}

void SendFileTaskByHttp::_sendEndCmd()
{
    mParent.send(&TaskController::setProgressIndeterminate, true);
    mParent.send(&TaskController::setProgressAnimation, true);
    _setStatusCaption(JobKeys::kStrAttemptQuitJob);
    const auto reply =
        sendRequest(command(Protocol::kEnd) + parameter(Protocol::kSession, QString::number(_session)), _abortToken());
    if (!reply && reply.failure().kind != Kind::Aborted)
        _raiseEndNotConfirmed(reply.failure());
    // An aborted FQ_END leaves the session to the queue's cancel; any answer has ended it.
    if (reply)
        m_sessionOpen = false;
    // For an abort this throws before the phase changes, with the session still marked open. For a
    // refusal the session is already marked closed, so the alert appears without an FQ_CANCEL.
    handleError(reply);
    _phase = kPhaseJobEnd;
    _delay = stepDelay();
}

// Never returns. Both outcomes keep the title of the original failure, so an idle time-out stays a
// time error; only the reason differs. _cancelJob has cleared m_sessionOpen by then, which keeps
// doCalculationStep from cancelling again.
void SendFileTaskByHttp::_raiseEndNotConfirmed(const Platform::TransportFailure& failure)
{
    // Whether FQ_END reached the server only the session tells: FQ_CANCEL ends one that is still
    // open, and is refused for one that FQ_END has ended. A session it cancelled held a job that
    // did not go; otherwise the server may well have the whole job.
    if (_cancelJob())
        _raiseTransportFailure(failure);
    raise(failureAlert(failure.kind).title, JobKeys::kMsgHttpEndNotConfirmed);
}

void SendFileTaskByHttp::_jobEnd()
{
    _setStatusCaption(JobKeys::kStrJobEnd);
    _srcFile.close();
    _phase = kPhaseFinish;
    _delay = stepDelay();
}

// True only when the server confirms the cancel; no reply and a refusal both give false. The flag
// is cleared before the request, so a session is cancelled once at most, whatever the outcome.
bool SendFileTaskByHttp::_cancelJob()
{
    m_sessionOpen = false;
    // No abort token is passed: a cancelled job's token may already be set and would stop the very
    // request that tells the server.
    const auto reply = sendRequest(
        command(Protocol::kCancel) + parameter(Protocol::kSession, QString::number(_session)), nullptr, cancelLimits());
    if (!reply) {
        Platform::Log::line(u"##### FQ_CANCEL got no reply: "_s + reply.failure().describe());
        return false;
    }
    return paramResultCode(*reply) == Protocol::kResultOk;
}

// Without an open session no request is sent. In kPhaseJobEnd or later the phase stays, and the
// flag reaches endJobSteps in the last step.
void SendFileTaskByHttp::doCancel()
{
    _isCanceled = true;
    if (m_sessionOpen)
        _cancelJob();
    if (_phase <= kPhaseSendEndCmd) {
        _phase = kPhaseJobEnd;
        _delay = stepDelay();
    }
}
