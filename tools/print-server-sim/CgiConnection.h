#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class JobStore;
class QFile;
class QTcpSocket;
class Scenario;

// One client connection of the CGI side: reads requests (HTTP/1.0 or 1.1, kept alive when the
// client asks), stores their raw bytes, answers the commands and applies the scenario. An
// FQ_IMAGE body is taken as its text up to the first "X_FILEDATA=", then exactly X_FILESIZE
// raw bytes streamed into the job's document; no body is held whole in memory.
class CgiConnection : public QObject {
    Q_OBJECT
public:
    CgiConnection(QTcpSocket* socket, JobStore& store, Scenario& scenario, QObject* parent);

private:
    enum class Phase { Head, Body, Replying };

    void onReadyRead();
    void feed(QByteArray data);
    void beginRequest();
    bool lookAhead(QByteArray& data);
    void applyRequestKeys(const QString& command, qint64 commandEnd);
    bool takeChunk(QByteArray& data);
    void endEarly();
    void stall(QByteArray rest);
    void handleIfComplete();
    bool takeHead(QByteArray& data, qsizetype* taken);
    bool parseHead(const QByteArray& head);
    void consumeBody(const QByteArray& bytes);
    void startFileData(QByteArray rest);
    void writeFileData(const QByteArray& bytes);
    void handleRequest();
    QByteArray answer(const QString& command, int* status);
    QByteArray answerIsStart(const QString& command);
    QByteArray answerStart(const QString& command);
    QByteArray answerSessionEnd(const QString& command, const QString& how);
    QByteArray answerPrinterList(const QString& command);
    bool isKnownPrinter(const QString& name) const;
    QStringList printers(const QString& command) const;
    // The names of the printer list as the reply carries them ("printer-bytes" or "printers" in UTF-8).
    QList<QByteArray> printerBytes(const QString& command) const;
    void resetConnection();
    void sendReply(const QString& command, int status, const QByteArray& body);
    QByteArray replyHead(int status, qsizetype bodySize, int badHead, bool withLength, bool closeAfter) const;
    void sendPieces(QList<QByteArray> pieces, int pauseMs, bool closeAfter);
    void finishExchange(bool closeAfter);
    void resetRequest();
    void resumeAfterStall();

    QTcpSocket* m_socket;
    JobStore& m_store;
    Scenario& m_scenario;
    Phase m_phase = Phase::Head;

    // The request being read.
    bool m_begun = false;
    bool m_lookingAhead = false;
    QByteArray m_lookAhead; // the request's first bytes, held until its command is known
    bool m_stalled = false;
    int m_number = 0;
    std::unique_ptr<QFile> m_raw;
    qint64 m_requestBytes = 0;
    qint64 m_dropAfter = -1;
    qint64 m_closeAfter = -1;
    qint64 m_stallAfter = -1;
    int m_stallForMs = 0;
    bool m_headsOnly = false;
    bool m_countDocument = false;
    int m_countSession = 0;
    QByteArray m_head;
    QByteArray m_method;
    QByteArray m_path;
    bool m_keepAlive = false;
    bool m_http11 = false;
    qint64 m_contentLength = 0;
    qint64 m_bodyReceived = 0;
    QByteArray m_bodyText; // the whole body, or an FQ_IMAGE body's text part
    QHash<QByteArray, QByteArray> m_params;
    bool m_inFileData = false;
    qint64 m_fileDataRemaining = 0;
    std::unique_ptr<QFile> m_document;
    bool m_fileDataOk = true;
    QByteArray m_pendingInput; // bytes read during a stall or, during a reply, of a next request
};
