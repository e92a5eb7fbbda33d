#pragma once

#include "FernLoft/Fetch/WexcombeSession.h"
#include "FernQuill/Jobs/TaskObject.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Sends one queued job to a printer over AppleTalk PAP through the helper tool: asks the tool
// whether the printer is idle (every few seconds while it is busy), opens a connection, sends the
// header, the print-option text, the document's length and the document in segments of 4096 bytes,
// then the last tag, and closes the connection. Each command is answered by "OK\n" or counts as
// refused.
//
// Phases: 0 start, 1 open the document, 2 status, 3 connect, 4 header, 5 options, 6 length,
// 7 one segment a step, 8 last tag and close, 9 close the document, 10 end. A refused connect goes
// back to the status after a pause, as long as attempts are left. Any failure (a refusal after the
// connect, a tool that cannot start, dies or stops answering) closes an open connection, shows its
// alert, reports state 3 and goes on at phase 9. A cancel in phases 3-7 sends "cancel\n" and closes
// the connection, in phase 8 it closes it; up to phase 8 the job then ends through phase 9.
class SendFileTask : public TaskObject {
public:
    static constexpr qint64 kSegmentBytes = 4096;

    // How the task waits for the printer: connection attempts, and the pauses in seconds after a
    // busy status and after a refused connect. Tests shorten them; the next task takes them.
    struct Pacing {
        int connectionAttempts = 200;
        double busyDelay = 5.0;
        double refusedDelay = 10.0;
    };
    static Pacing pacing();
    static void setPacing(const Pacing& pacing);

    SendFileTask();
    ~SendFileTask() override;

    void initForParent(const Platform::TaskChannel<TaskController>& parent, int tag) override;
    void doSetJob(const taskInfo* job) override;
    void doCalculationStep() override;
    double delayBetweenSteps() override { return _delay; }
    void doCancel() override;

private:
    void _runPhase();
    void _jobStart();
    void _examinePAPStataus();
    void _connectPAP();
    void _sendHeader();
    void _sendPrintOption();
    void _sendRawDataTag();
    void _sendRawData();
    // True for the last segment.
    bool _sendSegment();
    void _sendLastTag();
    // Without a connection, nothing. Otherwise "close\n", and the tool ended and reaped whatever
    // the answer; false when it was not "OK\n" or none came.
    bool _closePAP();
    void _cancelJob();
    void _jobEnd();
    // The tool's answer; throws "AppleTalk Error" when it gave none.
    QByteArray _exchange(const QByteArray& bytes);
    // Throws "AppleTalk Error" unless the answer is "OK\n".
    void _sendAccepted(const QByteArray& bytes);
    void _setStatusCaption(const QString& key) { setStatusCaption(key); }

    const taskInfo* _jobInfo = nullptr;
    QFile _srcFile;
    quint64 _fileLength = 0;
    WexcombeSession _papTask;
    int _connectionRetryCount = 0;
    int _phase = 0;
    double _delay = stepDelay();
    bool _isCanceled = false;
    // Bytes of the document already sent.
    quint64 m_sentBytes = 0;
    Pacing m_pacing;
};
