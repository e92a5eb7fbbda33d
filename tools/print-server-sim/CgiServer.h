#pragma once

#include "JobStore.h"
#include "Scenario.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

// The CGI side: accepts connections and hands each to a CgiConnection.
class CgiServer : public QObject {
    Q_OBJECT
public:
    CgiServer(const QString& storeDir, Scenario scenario, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    void onNewConnection();

    QTcpServer m_server;
    JobStore m_store;
    Scenario m_scenario;
};
