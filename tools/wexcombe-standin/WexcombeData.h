#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The data file of our stand-in for the AppleTalk helper tool: what the tool answers, and the
// declared switches that make it misbehave on purpose. Lines (UTF-8, LF or CR LF):
//   # comment
//   myzone <zone>                          the workstation's own zone
//   printer <zone>TAB<type>TAB<object>TAB<iotType>TAB<iotSubType>[TAB<hostName>]
//   delay-ms <n>                           wait that long before answering
//   exit-status <n>                        exit with that status after answering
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

    QString myZone;
    QList<Printer> printers;
    int delayMs = 0;
    int exitStatus = 0;

    // nullopt (the reason in *error when given) for a file that is not of the form above.
    static std::optional<WexcombeData> parse(const QByteArray& bytes, QString* error = nullptr);
    // The file read through the door and parsed; nullopt (the reason in *error when given, the
    // door's words for a refused file) when it is refused or not of the form above.
    static std::optional<WexcombeData> readFile(const QString& path, QString* error = nullptr);

    // NBP matching: "=" matches any object or type, "*" stands for the own zone.
    QList<Printer> lookup(const QString& object, const QString& type, const QString& zone, int max) const;
    const Printer* find(const QString& object, const QString& type, const QString& zone) const;
};
