#pragma once

#include "JobStore.h"
#include "Scenario.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

// The web-service side: accepts connections on the service port and hands each to a
// SoapConnection, which answers from the data file (re-read at every request).
class SoapServer : public QObject {
    Q_OBJECT
public:
    SoapServer(JobStore& store, Scenario& scenario, const QString& dataPath, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    void onNewConnection();

    QTcpServer m_server;
    JobStore& m_store;
    Scenario& m_scenario;
    QString m_dataPath;
};
