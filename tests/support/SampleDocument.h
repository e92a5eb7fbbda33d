#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A small document in the test's folder: a minimal PDF unless other bytes are given.
inline QString writeSampleDocument(const QTemporaryDir& dir, const QString& name,
                                   const QByteArray& bytes = QByteArrayLiteral("%PDF-1.4\n%%EOF\n"))
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}
