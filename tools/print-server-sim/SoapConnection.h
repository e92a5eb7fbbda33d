#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class JobStore;
class QTcpSocket;
class Scenario;

// One client connection of the web-service side: reads one HTTP request (head and a
// "Content-Length" body), stores its raw bytes, answers the operation named by the first element
// of the SOAP Body from the data file and the scenario, and closes.
//
// Scenario keys, also per operation as "<operation>.<key>": "status" (HTTP status), "delay-ms"
// (before replying), "soap-reply" ("normal", "fault", "fault-other-prefix", "malformed", "empty",
// "untyped", "close", "auth": 401 with a Basic challenge to every request, "auth-empty": 401 as
// "auth" unless the request carries the empty credential, "Authorization: Basic Og==", which is
// answered as "normal"), "soap-status" (the status word; "-" leaves the element out) and
// "soap-ndetail" (the nDetail text; "-" leaves the element out). The log gives 401 for a challenge.
class SoapConnection : public QObject {
    Q_OBJECT
public:
    SoapConnection(QTcpSocket* socket, JobStore& store, Scenario& scenario, const QString& dataPath, QObject* parent);

private:
    void onReadyRead();
    bool parseHead();
    void handleRequest();
    QByteArray replyBody(const QString& operation, const QString& form) const;
    void sendReply(int status, const QByteArray& extraHead, const QByteArray& body);

    QTcpSocket* m_socket;
    JobStore& m_store;
    Scenario& m_scenario;
    QString m_dataPath;
    QByteArray m_received;
    qsizetype m_headSize = -1;
    qint64 m_contentLength = 0;
    bool m_handled = false;
};
