#include "Platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// Tries for a free name for the sibling before giving up.
constexpr int kSiblingAttempts = 16;

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Nothing at the path, or a regular file of this user that may be replaced.
bool isReplaceable(const QByteArray& native, QString* reason)
{
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        *reason = lastError();
        return false;
    }
    if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        *reason = u"not a regular file of this user"_s;
        return false;
    }
    return true;
}

// A new hidden sibling of the path, created exclusively; -1 when none could be made.
int createSibling(const QString& path, mode_t mode, QByteArray* sibling, QString* reason)
{
    const QFileInfo info(path);
    for (int attempt = 0; attempt < kSiblingAttempts; ++attempt) {
        const QString name =
            u"."_s + info.fileName() + u'.' + QString::number(QRandomGenerator::global()->generate64(), 36);
        *sibling = QFile::encodeName(info.path() + u'/' + name);
        const int fd = ::open(sibling->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0)
                *reason = lastError();
            return fd;
        }
    }
    *reason = u"no free name for a new file"_s;
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return ::fsync(fd) == 0;
}

} // namespace

bool SafeFile::replaceContents(const QString& path, const QByteArray& bytes, mode_t mode, QString* reason)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.contains('\0')) {
        *reason = u"not a file name"_s;
        return false;
    }
    if (!isReplaceable(native, reason))
        return false;
    QByteArray sibling;
    const int fd = createSibling(path, mode, &sibling, reason);
    if (fd < 0)
        return false;
    bool replaced = writeAll(fd, bytes);
    replaced = ::close(fd) == 0 && replaced;
    // The rename replaces whatever is at the path by then, a link included, and never follows it.
    replaced = replaced && ::rename(sibling.constData(), native.constData()) == 0;
    if (!replaced) {
        *reason = lastError();
        ::unlink(sibling.constData());
    }
    return replaced;
}

} // namespace Platform
