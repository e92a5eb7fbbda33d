#pragma once

#include <QString>
#include <optional>

namespace Platform {

// What tells one version of a file from the next without reading it: the file (device and inode,
// so that a file renamed over it counts as new), its size and its modification time to the
// nanosecond.
class FileStamp {
public:
    // The stamp of the regular file at the path; none when nothing readable is there.
    static std::optional<FileStamp> ofFile(const QString& path);

    bool operator==(const FileStamp&) const = default;

private:
    FileStamp() = default;

    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = 0;
    qint64 m_modifiedSeconds = 0;
    qint64 m_modifiedNanoseconds = 0;
};

} // namespace Platform
