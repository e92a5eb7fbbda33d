#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Writes the helper tool stand-in's answers into the test's folder and points the stand-in at them.
inline void writeWexcombeData(const QTemporaryDir& dir, const QByteArray& text)
{
    QFile file(dir.filePath(QStringLiteral("wexcombe.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    qputenv("WEXCOMBE_DATA", QFile::encodeName(file.fileName()));
}
