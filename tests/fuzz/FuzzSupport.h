#pragma once

// Helpers shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput; libFuzzer
// drives it in the fuzzing build, and FuzzReplayMain.cpp replays its corpus in the test build.

#include "LogCapture.h"
#include "Platform/Bundle.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace FuzzSupport {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut into `count` parts at its first count - 1 line feeds; the last part keeps the
// rest, line feeds and all. Missing parts are empty.
inline QList<QByteArray> lines(const QByteArray& input, int count)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() + 1 < count) {
        const qsizetype end = input.indexOf('\n', from);
        if (end < 0)
            break;
        parts.append(input.mid(from, end - from));
        from = end + 1;
    }
    parts.append(input.mid(from));
    while (parts.size() < count)
        parts.append(QByteArray());
    return parts;
}

// The input as a file that exists only in memory, for readers that take a path: nothing is
// written to disk, and the file is gone when this object is.
class MemoryFile {
public:
    explicit MemoryFile(const QByteArray& contents) : m_fd(memfd_create("fuzz-input", MFD_CLOEXEC))
    {
        qsizetype written = 0;
        while (m_fd >= 0 && written < contents.size()) {
            const ssize_t n = ::write(m_fd, contents.constData() + written, size_t(contents.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
    }
    ~MemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    QString path() const { return QStringLiteral("/proc/self/fd/") + QString::number(m_fd); }

private:
    int m_fd;
};

// The sample product's bundle as the main bundle, for code that reads its resources.
inline void useSampleBundle()
{
    static const bool done = [] {
        Platform::Bundle::setMainBundlePath(QString::fromUtf8(FERN_SAMPLE_BUNDLE));
        return true;
    }();
    (void)done;
}

// Keeps what the code under test logs out of the system log.
using QuietLog = Platform::LogCapture;

} // namespace FuzzSupport
