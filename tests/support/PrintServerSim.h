#pragma once

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs tools/print-server-sim for one test on a loopback address of its own (a random
// 127.x.y.z per instance, so test processes run in parallel, unless the test names one), with a
// private store folder.
// Scenario switches are written to the store's scenario file, which the simulator reads again
// at every request.
class PrintServerSim {
public:
    // listenAddress: the address to listen on ("::1"); empty: a random IPv4 loopback address.
    explicit PrintServerSim(QString listenAddress = {});
    ~PrintServerSim();
    PrintServerSim(const PrintServerSim&) = delete;
    PrintServerSim& operator=(const PrintServerSim&) = delete;

    // Starts the simulator and waits for its ready line; false (with the reason in
    // errorString()) when it did not come within the limit.
    bool start(int readyTimeoutMs = 10'000);
    void stop();

    const QString& errorString() const { return m_error; }
    const QString& host() const { return m_host; }
    int cgiPort() const { return m_cgiPort; }
    // "host:port", a server address as a destination holds it.
    QString hostPort() const;
    QString storeDir() const { return m_store.path(); }

    void setScenario(const QString& key, const QString& value);
    void clearScenario();

    // The raw bytes of request n (from 1, in arrival order); empty when there is none.
    QByteArray request(int n) const;
    int requestCount() const;
    // Lines of the command log: "<number> <command> <status>".
    QStringList commandLog() const;
    // A file of a job session ("options.txt", "document", "end", "start.body").
    QByteArray jobFile(int session, const QString& name) const;

    // The web-service side, on its own port of the same address.
    int soapPort() const { return m_soapPort; }
    // The data the web-service side answers from (the simulator's JSON form, see
    // tools/print-server-sim/SoapReplyWriter.h), read again at every request.
    void setSoapData(const QByteArray& json);
    // The raw bytes of web-service request n (from 1); empty when there is none.
    QByteArray soapRequest(int n) const;
    int soapRequestCount() const;
    // Lines of the web-service log: "<number> <operation> <status>".
    QStringList soapLog() const;

private:
    void writeScenario();
    QString soapDataPath() const;

    QString m_listenAddress;
    QTemporaryDir m_store;
    QProcess m_process;
    QString m_host;
    int m_cgiPort = 0;
    int m_soapPort = 0;
    QString m_error;
    QHash<QString, QString> m_scenario;
};
