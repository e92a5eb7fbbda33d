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
    // Shared with the web-service side, which numbers and scenarios its requests the same way.
    JobStore& store() { return m_store; }
    Scenario& scenario() { return m_scenario; }

private:
    void onNewConnection();

    QTcpServer m_server;
    JobStore m_store;
    Scenario m_scenario;
};
