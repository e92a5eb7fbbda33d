/*
 * Replaces or creates a file by way of a hidden sibling in the same folder. An object goes through
 * open, any number of writes and commit, which flushes, closes and renames the sibling; m_fd and
 * m_sibling say what is still to be cleaned up, and the destructor drops whatever commit did not
 * take. replaceContents runs that sequence in one call, while createContents skips open and links
 * the sibling into place. The reason pointers are written without a check, so callers must pass a
 * valid one.
 */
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

// Reads errno, so it must come before any other call that may change it.
QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Nothing at the path, or a regular file of this user that may be replaced (or a link, when the
// caller lets links be replaced).
bool isReplaceable(const QByteArray& native, SafeFile::LinkAtPath linkAtPath, QString* reason)
{
    // lstat looks at the link itself; stat would report the link's target and a link would pass as
    // a regular file.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        *reason = lastError();
        return false;
    }
    if (S_ISLNK(st.st_mode) && linkAtPath == SafeFile::LinkAtPath::Replace)
        return true;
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
        // O_EXCL makes the call fail on any existing name, a link included. Only that clash
        // (EEXIST) is worth another random name; any other error would come back, so it ends the
        // loop.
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

bool isFileName(const QString& path, const QByteArray& native, QString* reason)
{
    // The system calls stop at the first NUL, so "a", NUL, "b" would name the file "a".
    if (path.isEmpty() || native.contains('\0')) {
        *reason = u"not a file name"_s;
        return false;
    }
    return true;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A signal may interrupt the call before anything is written; the same bytes are then
        // tried again. A short write just moves done on: after 4096 of 10000 bytes the next call
        // offers 5904.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

SafeFile::SafeFile(const QString& path, mode_t mode, LinkAtPath linkAtPath)
    : m_path(path), m_mode(mode), m_linkAtPath(linkAtPath)
{
}

SafeFile::~SafeFile()
{
    discard();
}

bool SafeFile::open(QString* reason)
{
    // Opening again starts afresh, so an earlier sibling is closed and removed first.
    discard();
    const QByteArray native = QFile::encodeName(m_path);
    if (!isFileName(m_path, native, reason))
        return false;
    if (!isReplaceable(native, m_linkAtPath, reason))
        return false;
    m_fd = createSibling(m_path, m_mode, &m_sibling, reason);
    m_writeFailed = false;
    return m_fd >= 0;
}

bool SafeFile::write(const QByteArray& bytes)
{
    // A failure sticks until the next open: later calls write nothing, so a file with a gap can't
    // be committed.
    m_writeFailed = m_writeFailed || m_fd < 0 || !writeAll(m_fd, bytes);
    return !m_writeFailed;
}

bool SafeFile::commit(QString* reason)
{
    if (m_fd < 0) {
        *reason = u"not open"_s;
        return false;
    }
    // The flush comes before the rename, so that the path never names a file whose bytes were not
    // yet handed to the disk.
    bool replaced = closeSibling();
    // The rename replaces whatever is at the path by then, a link included, and never follows it.
    replaced = replaced && ::rename(m_sibling.constData(), QFile::encodeName(m_path).constData()) == 0;
    if (!replaced) {
        *reason = m_writeFailed ? u"the bytes could not be written"_s : lastError();
        ::unlink(m_sibling.constData());
    }
    // The name is renamed away or unlinked by now; clearing it keeps discard from unlinking it
    // again.
    m_sibling.clear();
    return replaced;
}

bool SafeFile::closeSibling()
{
    bool flushed = !m_writeFailed && ::fsync(m_fd) == 0;
    // close stands first in the condition so that the descriptor is released even when the flush
    // failed.
    flushed = ::close(m_fd) == 0 && flushed;
    m_fd = -1;
    return flushed;
}

void SafeFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_sibling.isEmpty())
        ::unlink(m_sibling.constData());
    m_fd = -1;
    m_sibling.clear();
}

bool SafeFile::replaceContents(const QString& path, const QByteArray& bytes, mode_t mode, QString* reason)
{
    SafeFile file(path, mode);
    if (!file.open(reason))
        return false;
    if (!file.write(bytes)) {
        *reason = lastError();
        return false;
    }
    return file.commit(reason);
}

SafeFile::NewFile SafeFile::createContents(const QString& path, const QByteArray& bytes, mode_t mode, QString* reason)
{
    const QByteArray native = QFile::encodeName(path);
    if (!isFileName(path, native, reason))
        return NewFile::Failed;
    SafeFile file(path, mode);
    file.m_fd = createSibling(path, mode, &file.m_sibling, reason);
    if (file.m_fd < 0)
        return NewFile::Failed;
    // The result can be left aside here, because closeSibling reports an earlier write failure.
    file.write(bytes);
    if (!file.closeSibling()) {
        *reason = u"the bytes could not be written"_s;
        return NewFile::Failed;
    }
    // The link fails rather than replace anything at the path; the sibling goes with the file.
    if (::link(file.m_sibling.constData(), native.constData()) != 0) {
        // Taken before lastError runs, as the calls in there may change errno.
        const bool taken = errno == EEXIST;
        *reason = lastError();
        return taken ? NewFile::Taken : NewFile::Failed;
    }
    return NewFile::Created;
}

} // namespace Platform
