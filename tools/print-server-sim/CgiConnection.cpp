#include "CgiConnection.h"

#include "CgiRequest.h"
#include "Common/PrintServerProtocol.h"
#include "JobStore.h"
#include "Scenario.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <sys/socket.h>

using namespace Qt::StringLiterals;
namespace Protocol = PrintServerProtocol;

namespace {

constexpr int kHttpOk = 200;
constexpr int kHttpServerError = 500;
constexpr qint64 kStalledReadBuffer = 4096;

// The keys that act while a request is read.
constexpr const char16_t* kRequestKeys[] = {
    u"close-on-accept", u"drop-after-request-bytes", u"stall-after-request-bytes", u"stall-for-ms",
    u"heads-only",      u"count-document",
};

// The values of "bad-head".
constexpr int kNoStatusCode = 1;
constexpr int kHeaderWithoutColon = 2;
constexpr int kLengthNoNumber = 3;

qsizetype headEnd(const QByteArray& head)
{
    const qsizetype end = head.indexOf("\r\n\r\n");
    return end < 0 ? -1 : end + 4;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray fileDataMarker()
{
    return QByteArray(Protocol::kFileData) + '=';
}

QByteArray resultLine(int result)
{
    return QByteArray(Protocol::kResult) + '=' + QByteArray::number(result) + '\n';
}

// The head whole, then the body byte by byte.
QList<QByteArray> trickled(const QByteArray& reply, qsizetype headSize)
{
    QList<QByteArray> parts{reply.left(headSize)};
    for (qsizetype pos = headSize; pos < reply.size(); ++pos)
        parts.append(reply.mid(pos, 1));
    return parts;
}

QList<QByteArray> inPieces(const QByteArray& reply, int pieces)
{
    pieces = std::max(1, pieces);
    const qsizetype pieceSize = std::max<qsizetype>(1, (reply.size() + pieces - 1) / pieces);
    QList<QByteArray> parts;
    for (qsizetype pos = 0; pos < reply.size(); pos += pieceSize)
        parts.append(reply.mid(pos, pieceSize));
    return parts;
}

} // namespace

CgiConnection::CgiConnection(QTcpSocket* socket, JobStore& store, Scenario& scenario, QObject* parent)
    : QObject(parent), m_socket(socket), m_store(store), m_scenario(scenario)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &CgiConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void CgiConnection::onReadyRead()
{
    if (m_stalled)
        return;
    if (m_phase == Phase::Replying) {
        m_pendingInput += m_socket->readAll();
        return;
    }
    feed(m_socket->readAll());
}

void CgiConnection::beginRequest()
{
    m_begun = true;
    m_scenario.reload(m_store.scenarioPath());
    m_raw = m_store.beginRequest(&m_number);
    m_lookingAhead = std::any_of(std::begin(kRequestKeys), std::end(kRequestKeys), [this](const char16_t* key) {
        return m_scenario.hasCommandForm(QString::fromUtf16(key));
    });
    if (!m_lookingAhead)
        applyRequestKeys(QString(), -1);
}

// Holds the request's first bytes until its command is known; then hands them all back.
bool CgiConnection::lookAhead(QByteArray& data)
{
    m_lookAhead += std::exchange(data, QByteArray());
    const std::optional<CgiRequest::Command> command = CgiRequest::peekCommand(m_lookAhead);
    if (!command)
        return false;
    m_lookingAhead = false;
    applyRequestKeys(QString::fromLatin1(command->name), command->end);
    data = std::exchange(m_lookAhead, QByteArray());
    return true;
}

// commandEnd: where the request's command was read, or -1 while it is not known.
void CgiConnection::applyRequestKeys(const QString& command, qint64 commandEnd)
{
    m_dropAfter = m_scenario.intValue(command, u"drop-after-request-bytes"_s, -1);
    m_stallAfter = m_scenario.intValue(command, u"stall-after-request-bytes"_s, -1);
    m_stallForMs = m_scenario.intValue(command, u"stall-for-ms"_s, 0);
    m_headsOnly = m_scenario.intValue(command, u"heads-only"_s, 0) != 0;
    m_countDocument = m_scenario.intValue(command, u"count-document"_s, 0) != 0;
    // Without a command the server closed the connection at accept already.
    const bool close = commandEnd >= 0 && m_scenario.intValue(command, u"close-on-accept"_s, 0) != 0;
    m_closeAfter = close ? commandEnd : -1;
}

void CgiConnection::resumeAfterStall()
{
    m_stalled = false;
    m_stallAfter = -1;
    m_socket->setReadBufferSize(0);
    handleIfComplete();
    feed(std::exchange(m_pendingInput, QByteArray()));
    onReadyRead();
}

void CgiConnection::feed(QByteArray data)
{
    if (!m_begun && !data.isEmpty())
        beginRequest();
    if (m_lookingAhead && !lookAhead(data))
        return;
    while (!data.isEmpty() && (m_phase == Phase::Head || m_phase == Phase::Body)) {
        if (!takeChunk(data))
            return;
        if (m_stalled) {
            stall(std::move(data));
            return;
        }
        handleIfComplete();
    }
    if (m_phase == Phase::Replying)
        m_pendingInput += data;
}

// Reads the request's next chunk (its head, or body bytes) off the data; false when that ended
// the connection.
bool CgiConnection::takeChunk(QByteArray& data)
{
    const bool isBody = m_phase == Phase::Body;
    qsizetype take = 0;
    if (isBody) {
        take = qsizetype(std::min<qint64>(data.size(), m_contentLength - m_bodyReceived));
    } else if (!takeHead(data, &take)) {
        m_socket->abort();
        return false;
    }
    QByteArray chunk = data.left(take);
    data.remove(0, take);
    const qint64 endAt =
        m_dropAfter < 0 || (m_closeAfter >= 0 && m_closeAfter < m_dropAfter) ? m_closeAfter : m_dropAfter;
    const bool ends = endAt >= 0 && m_requestBytes + chunk.size() >= endAt;
    if (ends)
        chunk.truncate(qsizetype(endAt - m_requestBytes));
    if (m_raw && !(isBody && m_headsOnly)) {
        m_raw->write(chunk);
        m_raw->flush();
    }
    m_requestBytes += chunk.size();
    if (ends) {
        endEarly();
        return false;
    }
    if (isBody)
        consumeBody(chunk);
    m_stalled = m_stallAfter >= 0 && m_requestBytes >= m_stallAfter;
    return true;
}

void CgiConnection::endEarly()
{
    if (m_requestBytes == m_dropAfter)
        m_socket->abort();
    else
        m_socket->disconnectFromHost();
}

void CgiConnection::stall(QByteArray rest)
{
    m_socket->setReadBufferSize(kStalledReadBuffer);
    if (m_stallForMs <= 0)
        return;
    // What was already read waits with the socket's own buffer.
    m_pendingInput = std::move(rest);
    QTimer::singleShot(m_stallForMs, this, &CgiConnection::resumeAfterStall);
}

void CgiConnection::handleIfComplete()
{
    if (m_phase == Phase::Body && m_bodyReceived >= m_contentLength)
        handleRequest();
}

bool CgiConnection::takeHead(QByteArray& data, qsizetype* taken)
{
    const qsizetype before = m_head.size();
    m_head += data;
    const qsizetype end = headEnd(m_head);
    if (end < 0) {
        *taken = data.size();
        return m_head.size() <= CgiRequest::kMaxHeadBytes;
    }
    *taken = end - before;
    m_head.truncate(end);
    if (!parseHead(m_head))
        return false;
    m_phase = Phase::Body;
    return true;
}

bool CgiConnection::parseHead(const QByteArray& head)
{
    const std::optional<CgiRequest> request = CgiRequest::parseHead(head);
    if (!request)
        return false;
    m_method = request->method;
    m_path = request->path;
    m_http11 = request->http11;
    m_keepAlive = request->keepAlive;
    m_contentLength = request->contentLength;
    return true;
}

void CgiConnection::consumeBody(const QByteArray& bytes)
{
    m_bodyReceived += bytes.size();
    if (m_inFileData) {
        writeFileData(bytes);
        return;
    }
    const qsizetype searchFrom = std::max<qsizetype>(0, m_bodyText.size() - fileDataMarker().size());
    m_bodyText += bytes;
    const qsizetype marker = m_bodyText.indexOf(fileDataMarker(), searchFrom);
    if (marker >= 0) {
        const qsizetype dataStart = marker + fileDataMarker().size();
        QByteArray rest = m_bodyText.mid(dataStart);
        m_bodyText.truncate(dataStart);
        startFileData(std::move(rest));
    } else if (m_bodyText.size() > CgiRequest::kMaxFormTextBytes) {
        m_socket->abort();
    }
}

void CgiConnection::startFileData(QByteArray rest)
{
    CgiRequest::addFormParameters(m_bodyText, m_params);
    m_inFileData = true;
    bool sizeOk = false;
    m_fileDataRemaining = m_params.value(Protocol::kFileSize).toLongLong(&sizeOk);
    const int session = m_params.value(Protocol::kSession).toInt();
    const qint64 offset = m_params.value(Protocol::kFilePos).toLongLong();
    m_fileDataOk = sizeOk && m_fileDataRemaining >= 0 && m_store.hasJob(session);
    if (m_fileDataOk && !m_countDocument)
        m_document = m_store.openDocument(session, offset);
    m_fileDataOk = m_fileDataOk && (m_document || m_countDocument);
    m_countSession = session;
    writeFileData(rest);
}

void CgiConnection::writeFileData(const QByteArray& bytes)
{
    const qsizetype data = qsizetype(std::min<qint64>(bytes.size(), m_fileDataRemaining));
    if (m_document && m_document->write(bytes.constData(), data) != data)
        m_fileDataOk = false;
    if (m_countDocument && m_fileDataOk)
        m_store.countDocument(m_countSession, bytes.constData(), data);
    m_fileDataRemaining -= data;
    // Bytes after X_FILESIZE bytes of data are no part of the document.
    if (data < bytes.size())
        m_fileDataOk = false;
}

void CgiConnection::handleRequest()
{
    m_phase = Phase::Replying;
    if (m_document) {
        m_document->close();
        m_document.reset();
    }
    if (!m_inFileData) {
        CgiRequest::addFormParameters(m_bodyText, m_params);
    }
    const QString command = QString::fromLatin1(m_params.value(Protocol::kCommand));
    if (m_scenario.intValue(command, u"reset"_s, 0) != 0) {
        resetConnection();
        return;
    }
    const QByteArray cgiPath = QByteArray(Protocol::kCgiDirectory) + Protocol::kCgiProgram;
    int status = kHttpOk;
    QByteArray body;
    if (const QByteArray refusal = m_scenario.refuseUnknownKey(); !refusal.isEmpty()) {
        status = kHttpServerError;
        body = refusal;
    } else if (m_path != cgiPath)
        status = 404;
    else if (m_method != "POST")
        status = 405;
    else
        body = answer(command, &status);
    if (m_scenario.intValue(command, u"no-final-line-end"_s, 0) != 0 && body.endsWith('\n'))
        body.chop(1);
    status = m_scenario.intValue(command, u"status"_s, status);
    m_store.logCommand(m_number, command.isEmpty() ? u"-"_s : command, status);
    const int delayMs = m_scenario.intValue(command, u"delay-ms"_s, 0);
    QTimer::singleShot(delayMs, this, [this, command, status, body] { sendReply(command, status, body); });
}

QStringList CgiConnection::printers(const QString& command) const
{
    return m_scenario.value(command, u"printers"_s, u"SMP01Sample"_s).split(u',', Qt::SkipEmptyParts);
}

QList<QByteArray> CgiConnection::printerBytes(const QString& command) const
{
    const QString given = m_scenario.value(command, u"printer-bytes"_s);
    QList<QByteArray> names;
    if (given.isEmpty()) {
        for (const QString& printer : printers(command))
            names << printer.toUtf8();
    } else {
        for (const QString& printer : given.split(u',', Qt::SkipEmptyParts))
            names << QByteArray::fromPercentEncoding(printer.toLatin1());
    }
    return names;
}

bool CgiConnection::isKnownPrinter(const QString& name) const
{
    for (const QString& printer : printers(QString())) {
        if (name == printer || name == printer.mid(Protocol::kProductCodeLength))
            return true;
    }
    return false;
}

QByteArray CgiConnection::answerIsStart(const QString& command)
{
    const QString printer = QString::fromUtf8(m_params.value(Protocol::kPrinter));
    const int fallback = isKnownPrinter(printer) ? Protocol::kResultOk : Protocol::kResultInvalidPrinter;
    return resultLine(m_scenario.intValue(command, u"result"_s, fallback)) + Protocol::kIsStartReply + '=' +
           m_scenario.value(command, u"isstart"_s, u"1"_s).toUtf8() + '\n';
}

QByteArray CgiConnection::answerStart(const QString& command)
{
    const int result = m_scenario.intValue(command, u"result"_s, Protocol::kResultOk);
    if (result != Protocol::kResultOk)
        return resultLine(result);
    // The option text follows the client's version parameter.
    const QByteArray clientKey = QByteArray(Protocol::kClient) + '=';
    const qsizetype client = m_bodyText.indexOf(clientKey);
    const qsizetype optionsStart = client < 0 ? -1 : m_bodyText.indexOf('&', client);
    const QByteArray options = optionsStart < 0 ? QByteArray() : m_bodyText.mid(optionsStart + 1);
    const int session = m_store.startJob(m_bodyText, options);
    return resultLine(result) + Protocol::kSessionReply + '=' + QByteArray::number(session) + '\n';
}

QByteArray CgiConnection::answerSessionEnd(const QString& command, const QString& how)
{
    const int session = m_params.value(Protocol::kSession).toInt();
    const bool known = m_store.hasJob(session);
    if (known)
        m_store.endJob(session, how);
    return resultLine(
        m_scenario.intValue(command, u"result"_s, known ? Protocol::kResultOk : Protocol::kResultServerError));
}

QByteArray CgiConnection::answerPrinterList(const QString& command)
{
    // Each entry: the name, a carriage return and a state text, ended by "/"; the whole value
    // travels percent-encoded.
    QByteArray list;
    for (const QByteArray& printer : printerBytes(command))
        list += printer + "\ridle" + Protocol::kPrinterListEntryEnd;
    return resultLine(m_scenario.intValue(command, u"result"_s, Protocol::kResultOk)) + Protocol::kPrinterList + '=' +
           list.toPercentEncoding("/") + '\n';
}

QByteArray CgiConnection::answer(const QString& command, int* status)
{
    *status = kHttpOk;
    if (m_params.value(Protocol::kProtocol).toInt() != Protocol::kFernQuillHttpCmdVer)
        return resultLine(Protocol::kResultServerError);
    if (command == QLatin1StringView(Protocol::kIsStart))
        return answerIsStart(command);
    if (command == QLatin1StringView(Protocol::kStart))
        return answerStart(command);
    if (command == QLatin1StringView(Protocol::kImage)) {
        const int fallback = m_fileDataOk && m_inFileData && m_fileDataRemaining == 0 ? Protocol::kResultOk
                                                                                      : Protocol::kResultServerError;
        return resultLine(m_scenario.intValue(command, u"result"_s, fallback));
    }
    if (command == QLatin1StringView(Protocol::kEnd))
        return answerSessionEnd(command, command);
    if (command == QLatin1StringView(Protocol::kCancel))
        return answerSessionEnd(command, command);
    if (command == QLatin1StringView(Protocol::kGetPrinterList))
        return answerPrinterList(command);
    return resultLine(Protocol::kResultServerError);
}

void CgiConnection::resetConnection()
{
    // With a zero linger time, closing sends a reset instead of an orderly end.
    const linger hard{1, 0};
    ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    m_socket->abort();
}

void CgiConnection::sendReply(const QString& command, int status, const QByteArray& body)
{
    const bool withLength = m_scenario.intValue(command, u"content-length"_s, 1) != 0;
    int badHead = m_scenario.intValue(command, u"bad-head"_s, 0);
    if (badHead != kNoStatusCode && badHead != kHeaderWithoutColon && badHead != kLengthNoNumber)
        badHead = 0;
    // After a head the client cannot trust, nothing more can follow on the connection.
    const bool closeAfter = !m_keepAlive || !withLength || badHead != 0;
    QByteArray reply;
    if (m_scenario.intValue(command, u"garbage"_s, 0) != 0) {
        static const char kGarbage[] = "\x01\x02 no reply of ours \xff\r\n\r\n";
        reply = QByteArray(kGarbage, sizeof kGarbage - 1);
    } else {
        reply = replyHead(status, body.size(), badHead, withLength, closeAfter);
    }
    const qsizetype headSize = reply.size();
    reply += body;
    const qint64 dropAfter = m_scenario.intValue(command, u"drop-after-reply-bytes"_s, -1);
    if (dropAfter >= 0)
        reply.truncate(qsizetype(dropAfter));
    const int trickleMs = m_scenario.intValue(command, u"trickle-ms"_s, 0);
    const QList<QByteArray> parts =
        trickleMs > 0 ? trickled(reply, headSize) : inPieces(reply, m_scenario.intValue(command, u"pieces"_s, 1));
    const int pauseMs = trickleMs > 0 ? trickleMs : m_scenario.intValue(command, u"pause-ms"_s, 0);
    sendPieces(parts, pauseMs, closeAfter || dropAfter >= 0);
}

QByteArray CgiConnection::replyHead(int status, qsizetype bodySize, int badHead, bool withLength, bool closeAfter) const
{
    QByteArray head = m_http11 ? "HTTP/1.1 " : "HTTP/1.0 ";
    if (badHead != kNoStatusCode)
        head += QByteArray::number(status) + ' ';
    head += reasonPhrase(status) + "\r\n";
    head += badHead == kHeaderWithoutColon ? "Content-Type text/plain\r\n" : "Content-Type: text/plain\r\n";
    if (badHead == kLengthNoNumber)
        head += "Content-Length: " + QByteArray::number(bodySize) + "x\r\n";
    else if (withLength)
        head += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    head += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    return head;
}

void CgiConnection::sendPieces(QList<QByteArray> pieces, int pauseMs, bool closeAfter)
{
    if (pieces.isEmpty()) {
        finishExchange(closeAfter);
        return;
    }
    m_socket->write(pieces.takeFirst());
    m_socket->flush();
    if (pieces.isEmpty()) {
        finishExchange(closeAfter);
        return;
    }
    QTimer::singleShot(pauseMs, this, [this, pieces, pauseMs, closeAfter] { sendPieces(pieces, pauseMs, closeAfter); });
}

void CgiConnection::finishExchange(bool closeAfter)
{
    resetRequest();
    if (closeAfter) {
        m_socket->disconnectFromHost();
        return;
    }
    feed(std::exchange(m_pendingInput, QByteArray()));
}

void CgiConnection::resetRequest()
{
    m_phase = Phase::Head;
    m_begun = false;
    m_lookingAhead = false;
    m_lookAhead.clear();
    m_raw.reset();
    m_requestBytes = 0;
    m_head.clear();
    m_method.clear();
    m_path.clear();
    m_contentLength = 0;
    m_bodyReceived = 0;
    m_bodyText.clear();
    m_params.clear();
    m_inFileData = false;
    m_fileDataRemaining = 0;
    m_document.reset();
    m_fileDataOk = true;
}
