/*
 * Sends one document to a print server over HTTP as a state machine that runs one phase per
 * doCalculationStep call. The phases open the file, ask whether the printer may start, open a
 * session with the print options, send the data in segments and end the session; each chooses the
 * next through _phase. A phase fails by throwing Platform::Exception, and doCalculationStep then
 * jumps to kPhaseJobEnd, so the file is still closed and endJobSteps still runs. doCancel makes
 * the same jump. initForParent and doSetJob must come before the first step.
 */
#include "FernQuill/SendFileTaskByHttp.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/PrintServerProtocol.h"
#include "Common/QZHTTPRequest.h"
#include "Common/StringExtensions.h"
#include "FernQuill/JobKeys.h"
#include "FernQuill/taskInfo.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/SystemInfo.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
namespace Protocol = PrintServerProtocol;

namespace {

// _phase names the step still to run. The numeric order matters: doCancel and doCalculationStep
// compare phases with < and <=, so a new phase must be placed where it belongs in the sequence.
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

constexpr int kInvalidPrinterResult = 2;
constexpr int kPrinterMayStart = 1;
constexpr int kPrinterCannotStart = 0;

QString command(const char* name)
{
    return QZHTTPRequest::commandString(QString::fromLatin1(name), kFernQuillHttpCmdVer);
}

// The value goes in unescaped, and callers put the & between parameters themselves. A value that
// may contain & has to be escaped first, as _printerName does.
QString parameter(const char* name, const QString& value)
{
    return QString::fromLatin1(name) + u'=' + value;
}

// The name is a key that is localized here, while the reason is passed on exactly as given.
[[noreturn]] void raise(const QString& name, const QString& reason)
{
    throw Platform::Exception(BSLocalizedString(name), reason);
}

} // namespace

SendFileTaskByHttp::SendFileTaskByHttp() = default;
SendFileTaskByHttp::~SendFileTaskByHttp() = default;

void SendFileTaskByHttp::initForParent(const Platform::TaskChannel<TaskController>& parent, int tag)
{
    TaskObject::initForParent(parent, tag);
    _phase = kPhaseBegin;
    _delay = kStepDelay;
    _isCanceled = false;
}

// Only the pointer is kept, so the job must outlive the steps and any cancel that reads it.
void SendFileTaskByHttp::doSetJob(const taskInfo* job)
{
    _jobInfo = job;
}

// Lowers each default limit to at most kCancelLimitMs, and leaves a limit that is already shorter
// as it is.
Platform::HttpStream::Limits SendFileTaskByHttp::cancelLimits()
{
    Platform::HttpStream::Limits limits = Platform::HttpStream::defaultLimits();
    for (int* limit : {&limits.connectMs, &limits.writeStallMs, &limits.firstDataMs, &limits.idleMs})
        *limit = std::min(*limit, kCancelLimitMs);
    return limits;
}

// Accepts a number sent either as text or as a non-text value. With a default of -1, the text " 7
// " gives 7, while the text "abc", a missing key or a missing reply gives -1.
int SendFileTaskByHttp::replyInteger(const std::optional<Platform::PlistDict>& reply, const QString& key,
                                     int defaultValue)
{
    const Platform::PlistValue* value = reply ? reply->find(key) : nullptr;
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = value->isString() ? value->toString().trimmed().toInt(&ok) : value->toInt();
    return value->isString() && !ok ? defaultValue : number;
}

int SendFileTaskByHttp::paramResultCode(const std::optional<Platform::PlistDict>& reply)
{
    return replyInteger(reply, QString::fromLatin1(Protocol::kResult), -1);
}

int SendFileTaskByHttp::paramIsStartCode(const std::optional<Platform::PlistDict>& reply)
{
    return replyInteger(reply, QString::fromLatin1(Protocol::kIsStartReply), -1);
}

// Returns only when the reply is good, otherwise throws. The order decides the message: both tests
// for a missing reply come first, since without one paramResultCode would give -1 and look like a
// server error. A reply without a start code also reads as -1, which is not kPrinterCannotStart,
// so replies to the other commands pass the last test.
void SendFileTaskByHttp::handleError(const std::optional<Platform::PlistDict>& reply, int errType)
{
    if (!reply && errType == -1)
        raise(JobKeys::kTimeError, JobKeys::kMsgTimeOutError);
    if (!reply)
        raise(JobKeys::kHttpError, JobKeys::kMsgHttpNetworkError);
    if (paramResultCode(reply) != Protocol::kResultOk)
        raise(JobKeys::kHttpError, JobKeys::kMsgHttpServerError);
    if (paramIsStartCode(reply) == kPrinterCannotStart)
        raise(JobKeys::kHttpError, JobKeys::kMsgCouldNotConnectToPrinter);
}

std::optional<Platform::PlistDict>
SendFileTaskByHttp::sendRequest(const QString& body, int* errType,
                                const std::optional<Platform::HttpStream::Limits>& limits)
{
    // The lock is held until the reply is back, so a request from doCancel and one from a running
    // step cannot overlap. _cgiUrl is dereferenced unchecked: _requireCgiUrl must have succeeded
    // before.
    const std::lock_guard lock(_lock);
    return QZHTTPRequest::sendRequest(body, *_cgiUrl, &_jobInfo->destination(), errType, {{}, limits});
}

std::optional<Platform::PlistDict> SendFileTaskByHttp::sendRequestByData(const QByteArray& prefix, qint64 offset,
                                                                         qint64 length)
{
    // This code stays local, so _sendSegment learns of a failure only through the missing reply.
    int errType = 0;
    const std::lock_guard lock(_lock);
    return QZHTTPRequest::sendRequestByData(prefix, *_cgiUrl, &_jobInfo->destination(), &errType,
                                            {{&_srcFile, offset, length}, std::nullopt});
}

QString SendFileTaskByHttp::_osVersion() const
{
    return Platform::SystemInfo::shared().clientVersionText();
}

QString SendFileTaskByHttp::_printerName() const
{
    // An & in the name would end the parameter early: "A&B" is sent as "A%26B". The change is made
    // on a copy, not on the job's destination.
    QString name = _jobInfo->destination().nbpObject();
    return name.replace(u'&', u"%26"_s);
}

QUrl SendFileTaskByHttp::_requireCgiUrl()
{
    // Looked up once and then kept for the later requests of this object.
    if (!_cgiUrl)
        _cgiUrl = QZHTTPRequest::fernQuillCgiUrl(_jobInfo->destination().nbpZone());
    // With no reply and error type 0, handleError throws the network error, so the dereference
    // below is reached only with a URL.
    if (!_cgiUrl)
        handleError(std::nullopt, 0);
    return *_cgiUrl;
}

void SendFileTaskByHttp::doCalculationStep()
{
    try {
        _runPhase();
    } catch (const Platform::Exception& exception) {
        // The server keeps a session that got data until it is told; a failure leaves it nothing.
        if (m_sessionOpen)
            _cancelJob();
        showExceptionAndFail(exception);
        // A failure in kPhaseJobEnd or later leaves the phase alone; setting it back would repeat
        // steps that are already done.
        if (_phase < kPhaseJobEnd) {
            _phase = kPhaseJobEnd;
            _delay = kStepDelay;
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
    // Reached with kPhaseFinish, the one phase without a case of its own; it does not change
    // _phase.
    default:
        endJobSteps(_isCanceled);
        break;
    }
}

void SendFileTaskByHttp::_jobStart()
{
    _setStatusCaption(JobKeys::kStrJobStart);
    const QString& path = _jobInfo->srcFilePath();
    _srcFile.setFileName(path);
    // Tested before the server is contacted, so a missing document or a folder costs no request.
    // The file then stays open until _jobEnd, because the segments are read from it.
    if (!QFileInfo(path).isFile() || !_srcFile.open(QIODevice::ReadOnly))
        raise(JobKeys::kFileNotFound, Platform::cocoaFormat(BSLocalizedString(JobKeys::kMsgFileNotFound), path));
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
    int errType = 0;
    const auto reply =
        sendRequest(command(Protocol::kIsStart) + parameter(Protocol::kPrinter, _printerName()), &errType);
    // The invalid-printer codes are tested ahead of handleError, which would report a result other
    // than kResultOk as a general server error.
    const int result = paramResultCode(reply);
    if (reply && (result == kInvalidPrinterResult || result == Protocol::kResultInvalidPrinter))
        raise(JobKeys::kHttpError, JobKeys::kMsgHttpInvalidPrinter);
    handleError(reply, errType);
    // handleError has already thrown for kPrinterCannotStart. What remains is 1, which goes on, or
    // another value such as the -1 of a missing code, which ends the job with a warning.
    if (paramIsStartCode(reply) == kPrinterMayStart) {
        _phase = kPhaseSendPrintOption;
        _delay = kStepDelay;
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
    const QByteArray options = _jobInfo->buildPrintOptionChars(u"&"_s, QString(), encoding);
    // The option bytes are in the server's encoding and must become text to join the body. If they
    // do not decode, Latin-1 maps each byte to one character, so none is dropped.
    const QString body = command(Protocol::kStart) + parameter(Protocol::kPrinter, _printerName()) + u'&' +
                         parameter(Protocol::kClient, u"MacOS_X/"_s + _osVersion()) + u'&' +
                         Platform::TextCodec::decode(options, encoding).value_or(QString::fromLatin1(options));
    int errType = 0;
    const auto reply = sendRequest(body, &errType);
    // The session is recorded before handleError because that can still throw, for instance on an
    // OK result with start code 0. doCalculationStep then sees m_sessionOpen and cancels the
    // session on the server.
    if (reply && paramResultCode(reply) == Protocol::kResultOk) {
        _session = replyInteger(reply, QString::fromLatin1(Protocol::kSessionReply), -1);
        m_sessionOpen = true;
    }
    handleError(reply, errType);
    // The length is fixed here for the whole transfer: the progress maximum and the segment sizes
    // both rest on it, so bytes appended to the file later are not sent.
    _fileLength = quint64(_srcFile.size());
    m_sentBytes = 0;
    setCurProgress(0, true);
    setWorkingMaximum(_fileLength);
    _phase = kPhaseSendRawData;
    _delay = 0;
    mParent.send(&TaskController::setProgressAnimation, false);
    mParent.send(&TaskController::setProgressIndeterminate, false);
}

void SendFileTaskByHttp::_sendRawData()
{
    const bool last = _sendSegment();
    // The due test limits how often the bar and caption are updated; it is told about the last
    // segment so that it can treat the end differently.
    if (progressUpdateIsDue(last)) {
        setCurProgress(double(m_sentBytes), true);
        mParent.send(&TaskController::setCaption,
                     Platform::cocoaFormat(u"%@/%@%@"_s, SizeToString(m_sentBytes), SizeToString(_fileLength),
                                           BSLocalizedString(JobKeys::kStrSentBytesSuffix)),
                     TaskController::kCaptionSize);
    }
    _delay = 0;
    if (last)
        _phase = kPhaseSendEndCmd;
}

bool SendFileTaskByHttp::_sendSegment()
{
    const qint64 offset = qint64(m_sentBytes);
    // With S for kSegmentBytes, a file of 2S + 10 bytes goes out as S, S and 10 bytes at offsets
    // 0, S and 2S.
    const qint64 length = std::min<qint64>(kSegmentBytes, qint64(_fileLength) - offset);
    // The document is sent for the length it had when the job started; a shorter one cannot be.
    if (_srcFile.size() < offset + length) {
        Platform::Log::line(u"##### the document became shorter while it was sent: "_s + _srcFile.fileName());
        raise(JobKeys::kFileNotFound,
              Platform::cocoaFormat(BSLocalizedString(JobKeys::kMsgFileNotFound), _srcFile.fileName()));
    }
    // The data parameter comes last and stops at its equals sign, because the file's bytes follow
    // directly. The position and size tell the server where this piece belongs.
    const QString prefix = command(Protocol::kImage) + parameter(Protocol::kSession, QString::number(_session)) + u'&' +
                           parameter(Protocol::kFilePos, QString::number(offset)) + u'&' +
                           parameter(Protocol::kFileSize, QString::number(length)) + u'&' +
                           QString::fromLatin1(Protocol::kFileData) + u'=';
    const auto reply = sendRequestByData(prefix.toLatin1(), offset, length);
    handleError(reply, 0);
    // Counted only after handleError has accepted the reply, so m_sentBytes is both the
    // acknowledged total and the next offset.
    m_sentBytes += quint64(length);
    // A short segment marks the end. A file of exactly 2S bytes therefore takes a third, empty
    // segment at offset 2S, and an empty file takes a single empty one.
    return length < kSegmentBytes;
}

void SendFileTaskByHttp::_sendEndCmd()
{
    mParent.send(&TaskController::setProgressIndeterminate, true);
    mParent.send(&TaskController::setProgressAnimation, true);
    _setStatusCaption(JobKeys::kStrAttemptQuitJob);
    // From here on the server is told nothing more about this session.
    m_sessionOpen = false;
    const auto reply =
        sendRequest(command(Protocol::kEnd) + parameter(Protocol::kSession, QString::number(_session)), nullptr);
    handleError(reply, 0);
    _phase = kPhaseJobEnd;
    _delay = kStepDelay;
}

void SendFileTaskByHttp::_jobEnd()
{
    _setStatusCaption(JobKeys::kStrJobEnd);
    // Also reached after a failure or a cancel, when the file may never have been opened; closing
    // it then does nothing.
    _srcFile.close();
    _phase = kPhaseFinish;
    _delay = kStepDelay;
}

void SendFileTaskByHttp::_cancelJob()
{
    // Cleared before the request, so a later failure does not send a second cancel for the same
    // session.
    m_sessionOpen = false;
    int errType = 0;
    const auto reply =
        sendRequest(command(Protocol::kCancel) + parameter(Protocol::kSession, QString::number(_session)), &errType,
                    cancelLimits());
    // A missing reply is only logged, not raised: one caller is already handling an exception, and
    // the job is ending in either case.
    if (!reply)
        Platform::Log::line(u"##### FQ_CANCEL got no reply"_s);
}

void SendFileTaskByHttp::doCancel()
{
    _isCanceled = true;
    if (_phase >= kPhaseSendPrintOption && _phase <= kPhaseSendEndCmd)
        _cancelJob();
    // A job already at kPhaseJobEnd or beyond keeps its phase; the cancel then shows only in the
    // flag passed to endJobSteps.
    if (_phase <= kPhaseSendEndCmd) {
        _phase = kPhaseJobEnd;
        _delay = kStepDelay;
    }
}
