#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <memory>

// What the simulator keeps for tests to read back, under its store folder:
//   requests/0001.raw ...      each request's raw bytes, numbered in arrival order
//   commands.log               one line per handled request: "<number> <command> <status>"
//   soap/0001.raw ...          each web-service request's raw bytes, numbered on their own
//   soap.log                   one line per web-service request: "<number> <operation> <status>"
//   jobs/<session>/start.body  the FQ_START body as received
//   jobs/<session>/options.txt the print-option text of FQ_START (after "X_CLIENT=...&")
//   jobs/<session>/document    the document, each FQ_IMAGE chunk written at its X_FILEPOS
//   jobs/<session>/end         "FQ_END" or "FQ_CANCEL"
//   jobs/<session>/document.sum "<bytes> <crc32 in hex>" of a counted document, at the job's end
// Every file is created exclusively; nothing already there is overwritten or followed.
class JobStore {
public:
    explicit JobStore(const QString& root);

    bool prepare();
    QString scenarioPath() const;

    // Opens the raw file of the next request and returns its number.
    std::unique_ptr<QFile> beginRequest(int* number);
    void logCommand(int number, const QString& command, int status);
    std::unique_ptr<QFile> beginSoapRequest(int* number);
    void logSoapOperation(int number, const QString& operation, int status);

    // A new job session with its number.
    int startJob(const QByteArray& startBody, const QByteArray& optionText);
    bool hasJob(int session) const;
    // The document file of a session, open for writing at the offset.
    std::unique_ptr<QFile> openDocument(int session, qint64 offset);
    // Counts document bytes of a session instead of storing them, in arrival order.
    void countDocument(int session, const char* data, qint64 size);
    void endJob(int session, const QString& how);

private:
    QString jobPath(int session) const;
    bool writeNewFile(const QString& path, const QByteArray& bytes);
    std::unique_ptr<QFile> newRawFile(const QString& folder, int number);
    void appendLogLine(const QString& name, int number, const QString& what, int status);

    QDir m_root;
    int m_lastRequest = 0;
    int m_lastSoapRequest = 0;
    int m_lastSession = 0;
    struct Count {
        qint64 bytes = 0;
        unsigned long crc = 0;
    };
    QHash<int, Count> m_counts;
};
