#pragma once

#include "Platform/Log.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// Names a fresh log file in the environment for as long as it lives, so that the processes a
// test starts append their log lines to it (Platform::Log); restores the variable after.
class ChildLogFile {
public:
    ChildLogFile() : m_previous(qgetenv(Platform::Log::kLogFileVariable))
    {
        qputenv(Platform::Log::kLogFileVariable, QFile::encodeName(path()));
    }
    ~ChildLogFile()
    {
        if (m_previous.isEmpty())
            qunsetenv(Platform::Log::kLogFileVariable);
        else
            qputenv(Platform::Log::kLogFileVariable, m_previous);
    }
    ChildLogFile(const ChildLogFile&) = delete;
    ChildLogFile& operator=(const ChildLogFile&) = delete;

    QString path() const { return m_dir.filePath(QStringLiteral("log.txt")); }

    QStringList lines() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
