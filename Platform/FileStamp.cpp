/*
 * Takes a file's identity, size and modification time from one stat() call, to be compared with
 * another stamp.
 */
#include "Platform/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace Platform {

std::optional<FileStamp> FileStamp::ofFile(const QString& path)
{
    struct stat status = {};
    // stat() follows symbolic links, so a link is stamped as its target; a folder gives none.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.m_device = quint64(status.st_dev);
    stamp.m_inode = quint64(status.st_ino);
    stamp.m_size = qint64(status.st_size);
    stamp.m_modifiedSeconds = qint64(status.st_mtim.tv_sec);
    stamp.m_modifiedNanoseconds = qint64(status.st_mtim.tv_nsec);
    return stamp;
}

} // namespace Platform
