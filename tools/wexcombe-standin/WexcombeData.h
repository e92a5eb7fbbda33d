#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The data file of our stand-in for the AppleTalk helper tool: what the tool answers, and the
// declared switches that make it misbehave on purpose. Lines (UTF-8, LF or CR LF):
//   # comment
//   myzone <zone>                          the workstation's own zone
//   printer <zone>TAB<type>TAB<object>TAB<iotType>TAB<iotSubType>[TAB<hostName>]
//   delay-ms <n>                           wait that long before answering (every answer of
//                                          "--interactive")
//   exit-status <n>                        exit with that status after answering
// and for the printers' job modes (texts with the escapes \n, \t and \\):
//   status <text>                          what "--papstatus" prints; "status: idle\n" without
//   answer <command> <n>|* text <text>     the answer to the nth "<command>\n" (or to every one),
//   answer <command> <n>|* silent          counted over the connections that share the transcript:
//   answer <command> <n>|* exit <status>   another text, none (the tool reads on), or an exit
//                                          without answering; the first line that matches counts
//   transcript <path>                      "--interactive" appends everything it reads there
//   run-log <path>                         every run appends its arguments there, TAB-separated,
//                                          as one line
// Any other key, a malformed line or a file past the size cap refuses the whole file.
struct WexcombeData {
    struct Printer {
        QString zone;
        QString type;
        QString object;
        int iotType = 0;
        int iotSubType = 0;
        QString hostName;
    };

    static constexpr qint64 kMaxFileBytes = 64 * 1024;
    static constexpr int kMaxPrinters = 1000;
    static constexpr int kMaxDelayMs = 600'000;

    // The scripted answer to a command of a connection.
    struct Answer {
        enum class Kind { Text, Silent, Exit };
        QString command;
        int occurrence = 0; // from 1; 0 for every one
        Kind kind = Kind::Text;
        QByteArray text;
        int exitStatus = 0;
    };
    static constexpr int kMaxAnswers = 1000;
    // The commands of a connection, each a line of its own.
    static const QStringList& commands();

    QString myZone;
    QList<Printer> printers;
    int delayMs = 0;
    int exitStatus = 0;
    QByteArray statusText = "status: idle\n";
    QList<Answer> answers;
    QString transcriptPath;
    QString runLogPath;

    // nullopt (the reason in *error when given) for a file that is not of the form above.
    static std::optional<WexcombeData> parse(const QByteArray& bytes, QString* error = nullptr);
    // The file read through the door and parsed; nullopt (the reason in *error when given, the
    // door's words for a refused file) when it is refused or not of the form above.
    static std::optional<WexcombeData> readFile(const QString& path, QString* error = nullptr);

    // NBP matching: "=" matches any object or type, "*" stands for the own zone.
    QList<Printer> lookup(const QString& object, const QString& type, const QString& zone, int max) const;
    const Printer* find(const QString& object, const QString& type, const QString& zone) const;
    // The scripted answer to the nth (from 1) occurrence of the command; null for "OK\n".
    const Answer* answerFor(const QString& command, int occurrence) const;
};
