#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/types.h>
#include <vector>

// The processes of this user that run the executable and carry the environment entry
// ("NAME=value"): copies that another process started, found through /proc.
inline std::vector<pid_t> processesStartedWith(const QString& executable, const QByteArray& environmentEntry)
{
    std::vector<pid_t> found;
    const QString target = QFileInfo(executable).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        const QString folder = QStringLiteral("/proc/") + entry;
        if (!numeric || QFileInfo(folder + QStringLiteral("/exe")).canonicalFilePath() != target)
            continue;
        QFile environment(folder + QStringLiteral("/environ"));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(environmentEntry))
            found.push_back(pid_t(pid));
    }
    return found;
}
