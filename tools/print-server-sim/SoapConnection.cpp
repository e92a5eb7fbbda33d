/*
 * Gathers one HTTP request from the socket, picks the answer by its SOAP operation and the
 * scenario, and closes after replying. Data flows from onReadyRead, which waits for the full head
 * and body, to handleRequest, which stores the request, reloads the scenario and fixes status and
 * reply form. A timer then sends the reply built by replyBody. The store and the scenario are
 * shared by reference with their other users, so what the reply needs from the request is copied
 * into the timer's lambda.
 */
#include "SoapConnection.h"

#include "Common/WebService/PrintService/PrintServiceProtocol.h"
#include "JobStore.h"
#include "Scenario.h"
#include "SoapReplyWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
namespace Protocol = PrintServiceProtocol;

namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxDataBytes = 16 * 1024 * 1024;
constexpr int kHttpOk = 200;
constexpr int kHttpUnauthorized = 401;
constexpr int kHttpServerError = 500;
// The "Authorization" value of the empty user name with the empty password.
constexpr QByteArrayView kEmptyCredential = "Basic Og==";

// The value of the head's first field of that name (lower case); empty when there is none.
QByteArray fieldOf(const QByteArray& head, const QByteArray& name)
{
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().toLower() == name)
            return lines[i].mid(colon + 1).trimmed();
    }
    return {};
}

// The local name of the first element inside the SOAP Body; empty when there is none.
QString operationOf(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    bool inBody = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (inBody)
            return reader.name().toString();
        // Compares the local name, so any prefix will do: Envelope gives false, Body gives true,
        // and the next start element is the operation. A parse error ends the loop through atEnd()
        // and gives an empty name.
        inBody = reader.name() == u"Body"_s;
    }
    return QString();
}

const Protocol::Operation* findOperation(const QString& name)
{
    for (const Protocol::Operation& operation : Protocol::kOperations) {
        if (name == QLatin1StringView(operation.name))
            return &operation;
    }
    return nullptr;
}

QJsonArray dataFields(const QString& path, const QString& operation)
{
    // No path, an unreadable file, broken JSON or an operation without an entry all end in an
    // empty array, and the reply then has no fields from the data.
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.read(kMaxDataBytes)).object().value(operation).toArray();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

SoapConnection::SoapConnection(QTcpSocket* socket, JobStore& store, Scenario& scenario, const QString& dataPath,
                               QObject* parent)
    : QObject(parent), m_socket(socket), m_store(store), m_scenario(scenario), m_dataPath(dataPath)
{
    // Makes the socket live and die with this object, which deletes itself once the socket is
    // disconnected.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &SoapConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void SoapConnection::onReadyRead()
{
    // The request is answered once; bytes that come later are read only to empty the socket's
    // buffer.
    if (m_handled) {
        m_socket->readAll();
        return;
    }
    m_received += m_socket->readAll();
    // The head is parsed once: m_headSize stays -1 until the blank line has arrived, and later
    // calls go straight to the body check.
    if (m_headSize < 0) {
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        if (end < 0) {
            // The limit applies only while the blank line is missing from what has arrived.
            if (m_received.size() > kMaxHeadBytes)
                m_socket->abort();
            return;
        }
        // The 4 bytes of the blank line's CR LF CR LF count as head, so the body starts at
        // m_headSize.
        m_headSize = end + 4;
        if (!parseHead()) {
            m_socket->abort();
            return;
        }
    }
    if (m_received.size() - m_headSize >= m_contentLength)
        handleRequest();
}

bool SoapConnection::parseHead()
{
    const QList<QByteArray> lines = m_received.left(m_headSize).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "content-length") {
            bool ok = false;
            m_contentLength = lines[i].mid(colon + 1).trimmed().toLongLong(&ok);
            // A length of 4194304 is the largest accepted; 4194305, -1 or "abc" makes onReadyRead
            // abort the connection without a reply.
            return ok && m_contentLength >= 0 && m_contentLength <= kMaxBodyBytes;
        }
    }
    // Without the field m_contentLength stays 0, and the request is handled as soon as its head is
    // complete.
    return true;
}

void SoapConnection::handleRequest()
{
    m_handled = true;
    // Drops bytes beyond the announced length, so that neither the stored request nor the XML
    // parser gets them.
    m_received.truncate(m_headSize + m_contentLength);
    // Must come before the lookups below, which would otherwise use the switches of an earlier
    // request.
    m_scenario.reload(m_store.scenarioPath());
    int number = 0;
    if (const auto raw = m_store.beginSoapRequest(&number))
        raw->write(m_received);
    const QString operation = operationOf(m_received.mid(m_headSize));
    const QByteArray refusal = m_scenario.refuseUnknownKey();
    QString form = m_scenario.value(operation, u"soap-reply"_s, u"normal"_s);
    // "auth-empty" is settled here into "normal" or "auth", so the code below knows only these
    // two.
    if (form == u"auth-empty"_s)
        form = fieldOf(m_received.left(m_headSize), "authorization") == kEmptyCredential ? u"normal"_s : u"auth"_s;
    // While a key is refused the lookups give their fallbacks: form "normal", no delay. The
    // refusal text then goes out as the body with status 500.
    int status = refusal.isEmpty() ? m_scenario.intValue(operation, u"status"_s, kHttpOk) : kHttpServerError;
    if (form == u"auth"_s)
        status = kHttpUnauthorized;
    m_store.logSoapOperation(number, operation.isEmpty() ? u"-"_s : operation, status);
    const int delayMs = m_scenario.intValue(operation, u"delay-ms"_s, 0);
    // With this as the timer's context, the reply is dropped if the client disconnects during the
    // delay and the connection is deleted. Even a delay of 0 sends the reply from the event loop,
    // after this method has returned.
    QTimer::singleShot(delayMs, this, [this, operation, form, status, refusal] {
        if (form == u"close"_s) {
            m_socket->disconnectFromHost();
        } else if (form == u"auth"_s) {
            sendReply(kHttpUnauthorized, "WWW-Authenticate: Basic realm=\"print-server-sim\"\r\n",
                      "authentication required");
        } else {
            sendReply(status, {}, refusal.isEmpty() ? replyBody(operation, form) : refusal);
        }
    });
}

QByteArray SoapConnection::replyBody(const QString& operation, const QString& form) const
{
    const Protocol::Operation* known = findOperation(operation);
    // Tested before the operation is looked at, so "empty" also works for an unknown one.
    if (form == u"empty"_s)
        return {};
    // Returning here for an unknown operation is what lets the code below dereference known.
    if (!known || form == u"fault"_s)
        return SoapReplyWriter::fault("soap", known ? u"the scenario asks for a fault"_s : u"unknown operation"_s);
    if (form == u"fault-other-prefix"_s)
        return SoapReplyWriter::fault("SOAP-ENV", u"the scenario asks for a fault"_s);
    const SoapReplyWriter writer(form != u"untyped"_s);
    QByteArray body =
        writer.envelope(QString::fromLatin1(known->responseElement), QString::fromLatin1(known->statusField),
                        dataFields(m_dataPath, operation), m_scenario.value(operation, u"soap-status"_s),
                        m_scenario.value(operation, u"soap-ndetail"_s));
    // Cuts the envelope in the middle so that it does not parse; sendReply counts the shortened
    // body, so the HTTP framing still holds.
    if (form == u"malformed"_s)
        body.truncate(body.size() / 2);
    return body;
}

void SoapConnection::sendReply(int status, const QByteArray& extraHead, const QByteArray& body)
{
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                    "\r\nContent-Type: text/xml; charset=utf-8\r\n" + extraHead +
                    "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Closes only after the pending bytes are written; the disconnected signal then deletes this
    // object.
    m_socket->disconnectFromHost();
}
