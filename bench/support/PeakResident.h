#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The peak resident set (VmHWM) of a running process in KiB; 0 when it cannot be read.
inline qint64 peakResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}
