#pragma once

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// The print-server simulator of the soak on a loopback address, keeping request heads only and counting
// each document's bytes and CRC-32 instead of storing them. Faults go into its scenario file,
// which it reads again at every request.
class SoakServer {
public:
    // One job session as the store shows it.
    struct Session {
        int number = 0;
        QString jobName; // "JJN" of its print-option text
        QByteArray end;  // "FQ_END", "FQ_CANCEL", or empty while it has not ended
        qint64 bytes = 0;
        quint32 crc = 0;
    };

    explicit SoakServer(QString store);
    ~SoakServer();
    SoakServer(const SoakServer&) = delete;
    SoakServer& operator=(const SoakServer&) = delete;

    bool start(const QString& program, QString* error);
    // "host:port", a server address as a destination holds it.
    QString hostPort() const;
    qint64 processId() const { return m_process.processId(); }

    // Replaces the scenario file's switches ("<COMMAND>.<key>" to value); none clears it.
    void setScenario(const QHash<QString, QString>& switches);
    // The commands of the log lines from the given line on.
    QStringList commandsFrom(qsizetype line) const;
    qsizetype commandLines() const;
    // The sessions from the given number on.
    std::vector<Session> sessionsFrom(int first) const;

private:
    QString m_store;
    QProcess m_process;
    QString m_address;
    int m_port = 0;
};
