/*
 * Listens on one TCP port and gives each accepted socket its own SoapConnection.
 */
#include "SoapServer.h"

#include "SoapConnection.h"

#include <QTcpSocket>

SoapServer::SoapServer(JobStore& store, Scenario& scenario, const QString& dataPath, QObject* parent)
    : QObject(parent), m_store(store), m_scenario(scenario), m_dataPath(dataPath)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SoapServer::onNewConnection);
}

bool SoapServer::listen(const QHostAddress& address, quint16 port)
{
    return m_server.listen(address, port);
}

void SoapServer::onNewConnection()
{
    // Takes sockets until none is pending. The connections delete themselves on disconnect; this
    // parent deletes those still open.
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        new SoapConnection(socket, m_store, m_scenario, m_dataPath, this);
}
