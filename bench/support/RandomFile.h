#pragma once

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <functional>

// Writes size bytes from the generator into a new file at path, a MiB at a time, handing each
// block to onBlock (when given) as it is written; false when the file could not be written whole.
inline bool writeRandomFile(const QString& path, qint64 size, QRandomGenerator& random,
                            const std::function<void(const char* data, qint64 length)>& onBlock = {})
{
    constexpr qint64 kBlock = 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(kBlock, '\0');
    for (qint64 left = size; left > 0; left -= kBlock) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        const qint64 length = std::min(left, kBlock);
        if (onBlock)
            onBlock(block.constData(), length);
        if (file.write(block.constData(), length) != length)
            return false;
    }
    return true;
}
