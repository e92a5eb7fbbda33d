#pragma once

#include "FernQuill/Jobs/TaskObject.h"
#include "Platform/HttpStream.h"
#include "Platform/PlistValue.h"
#include "Platform/TextCodec.h"
#include "Platform/TransportFailure.h"

#include <QFile>
#include <QString>
#include <QUrl>
#include <mutex>
#include <optional>

namespace Platform {
class AbortToken;
}

// Sends one queued job to the print server's CGI program: asks whether the printer can start
// (FQ_ISSTART), opens a job session with the printer name, the client version and the
// print-option text (FQ_START), streams the document in pieces of 20 MiB (FQ_IMAGE) and closes
// the session (FQ_END), or cancels it (FQ_CANCEL) when the user aborts or the data fails.
//
// Phases: 0 start, 1 open the document, 2 FQ_ISSTART, 3 FQ_START, 4 one FQ_IMAGE a step,
// 5 FQ_END, 6 close the document, 7 end. A failure in phases 0-5 shows its alert, reports state 3
// and goes on at phase 6; a session that FQ_START granted and nothing ended gets FQ_CANCEL first.
//
// Every request but FQ_CANCEL carries the job's abort token (taskInfo::requestAbort): a request
// that ends because it was set shows nothing and leaves the phase as it was, for the queue's
// cancel that follows every abort.
class SendFileTaskByHttp : public TaskObject {
public:
    // Bytes of document data in one FQ_IMAGE request.
    static constexpr qint64 kSegmentBytes = 20 * 1024 * 1024;
    // The piece size in use: kSegmentBytes unless a test has set a smaller one (0 restores it).
    static qint64 segmentBytes();
    static void setSegmentBytes(qint64 bytes);
    // FQ_CANCEL is sent on a best-effort basis and waits no longer than this for any part.
    static constexpr int kCancelLimitMs = 10'000;

    SendFileTaskByHttp();
    ~SendFileTaskByHttp() override;

    void initForParent(const Platform::TaskChannel<TaskController>& parent, int tag) override;
    void doSetJob(const taskInfo* job) override;
    void doCalculationStep() override;
    double delayBetweenSteps() override { return _delay; }
    void doCancel() override;

    // The reply or the failure; FQ_CANCEL passes no token and limits of its own.
    Platform::TransportResult<Platform::PlistDict>
    sendRequest(const QString& body, const Platform::AbortToken* abort,
                const std::optional<Platform::HttpStream::Limits>& limits = {});
    // A body already in the server encoding, with the job's abort token; the reply is read in that
    // encoding.
    Platform::TransportResult<Platform::PlistDict> sendRequestBytes(const QByteArray& body,
                                                                    Platform::StringEncoding encoding);
    // The text prefix followed by a range of the document, with the job's abort token.
    Platform::TransportResult<Platform::PlistDict> sendRequestByData(const QByteArray& prefix, qint64 offset,
                                                                     qint64 length);
    // Throws the failure of a reply (its alert, or RequestAborted); returns when the reply is good.
    void handleError(const Platform::TransportResult<Platform::PlistDict>& reply) const;
    // What a step throws when its request ended by the job's abort token.
    struct RequestAborted {};
    // The key's value as an integer; nullopt when it is missing or no integer.
    static std::optional<int> replyInteger(const Platform::PlistDict& reply, const QString& key);
    static int replyInteger(const Platform::PlistDict& reply, const QString& key, int defaultValue);
    static int paramResultCode(const Platform::PlistDict& reply);
    static int paramIsStartCode(const Platform::PlistDict& reply);
    // The limits of FQ_CANCEL: the shared ones, none above kCancelLimitMs (the overall one too).
    static Platform::HttpStream::Limits cancelLimits();

private:
    void _runPhase();
    void _jobStart();
    void _examineCanStart();
    void _sendPrintOption();
    // The FQ_START body in the encoding: its fields, then the job's option text, each encoded
    // once; BadRequest when the fields hold a character the encoding cannot.
    Platform::TransportResult<QByteArray> _printOptionBody(Platform::StringEncoding encoding) const;
    void _sendRawData();
    bool _sendSegment();
    void _sendEndCmd();
    [[noreturn]] void _raiseEndNotConfirmed(const Platform::TransportFailure& failure);
    void _jobEnd();
    // True when the server answered that it cancelled the session.
    bool _cancelJob();
    [[noreturn]] void _raiseTransportFailure(const Platform::TransportFailure& failure) const;
    const Platform::AbortToken* _abortToken() const;
    void _setStatusCaption(const QString& key) { setStatusCaption(key); }
    QString _osVersion() const;
    QString _printerName() const;
    QUrl _requireCgiUrl();

    const taskInfo* _jobInfo = nullptr;
    QFile _srcFile;
    quint64 _fileLength = 0;
    std::mutex _lock;
    std::optional<QUrl> _cgiUrl;
    int _session = -1;
    int _phase = 0;
    double _delay = stepDelay();
    bool _isCanceled = false;
    // Bytes of the document already sent.
    quint64 m_sentBytes = 0;
    // FQ_START has granted a session that neither FQ_END nor FQ_CANCEL is known to have ended.
    bool m_sessionOpen = false;
};
