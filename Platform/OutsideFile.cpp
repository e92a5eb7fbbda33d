/*
 * Opens and reads files under rules for owner, links and size, and turns errors into one failure
 * reason. Both other entry points go through the descriptor-returning openOutsideFile, which opens
 * first and then checks the open descriptor, so the check and the later reads concern the same
 * file even if the path is swapped meanwhile. The streaming variant hands that descriptor to a
 * QFile; readOutsideFile reads it in pieces up to a cap and closes it.
 */
#include "Platform/OutsideFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// Limit of one read call, so the buffer grows piece by piece instead of taking the whole cap at
// once.
constexpr qsizetype kReadBytes = 64 * 1024;

OutsideFileFailure failureOfOpen(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return OutsideFileFailure::NotFound;
    case EACCES:
    case EPERM:
        return OutsideFileFailure::NoPermission;
    case ELOOP: // O_NOFOLLOW met a link
    case ENXIO: // a device without its driver, a socket
        return OutsideFileFailure::NotRegularFile;
    default:
        return OutsideFileFailure::ReadFailed;
    }
}

OutsideFileFailure failureOfStat(const struct stat& st, const OutsideFileRules& rules)
{
    if (!S_ISREG(st.st_mode))
        return OutsideFileFailure::NotRegularFile;
    const bool ownerAllowed = rules.owner == OutsideFileRules::Owner::Anyone || st.st_uid == ::getuid() ||
                              (rules.owner == OutsideFileRules::Owner::ThisUserOrRoot && st.st_uid == 0);
    if (!ownerAllowed)
        return OutsideFileFailure::NotThisUsers;
    return OutsideFileFailure::None;
}

// Reads until the end or one byte past the cap, whichever comes first.
OutsideFileFailure readUpTo(int fd, qint64 maxBytes, const OutsideFileRules& rules, QByteArray* bytes)
{
    for (;;) {
        // The extra byte tells a file of exactly the cap from a longer one: with maxBytes 10, a
        // 10-byte file leaves room 1 and the next read gives 0, while an 11-byte file brings room
        // to 0 and ends the loop.
        const qint64 room = maxBytes + 1 - bytes->size();
        if (room <= 0)
            break;
        const qsizetype start = bytes->size();
        const qsizetype want = qsizetype(std::min<qint64>(room, kReadBytes));
        bytes->resize(start + want);
        const ssize_t got = ::read(fd, bytes->data() + start, size_t(want));
        // Cuts off what the read did not fill; a failed read gives -1 and counts as 0, so a retry
        // continues right after the real data.
        bytes->resize(start + std::max<qsizetype>(got, 0));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return OutsideFileFailure::ReadFailed;
        if (got == 0)
            return OutsideFileFailure::None;
    }
    if (!rules.headOnly)
        return OutsideFileFailure::TooLarge;
    // Drops the byte read past the cap, which served only to detect a longer file.
    bytes->truncate(qsizetype(maxBytes));
    return OutsideFileFailure::None;
}

} // namespace

int openOutsideFile(const QString& path, const OutsideFileRules& rules, OutsideFileFailure* failure)
{
    const QByteArray native = QFile::encodeName(path);
    // An embedded NUL would end the C string early and open a different path from the one asked
    // for.
    if (path.isEmpty() || native.contains('\0')) {
        *failure = OutsideFileFailure::NotFound;
        return -1;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (rules.followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        *failure = failureOfOpen(errno);
        return -1;
    }
    struct stat st {};
    *failure = ::fstat(fd, &st) == 0 ? failureOfStat(st, rules) : OutsideFileFailure::ReadFailed;
    if (*failure == OutsideFileFailure::None)
        return fd;
    ::close(fd);
    return -1;
}

bool openOutsideFile(QFile& file, const QString& path, const OutsideFileRules& rules, OutsideFileFailure* failure)
{
    const int fd = openOutsideFile(path, rules, failure);
    if (fd < 0)
        return false;
    // From a successful open on, the QFile closes the descriptor; after a failed one that is still
    // this function's job.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    *failure = OutsideFileFailure::ReadFailed;
    return false;
}

OutsideFile readOutsideFile(const QString& path, qint64 maxBytes, const OutsideFileRules& rules)
{
    OutsideFile file;
    const int fd = openOutsideFile(path, rules, &file.failure);
    if (fd < 0)
        return file;
    // The reported size is only a shortcut: the file may grow afterwards, so readUpTo counts the
    // bytes against the cap again.
    struct stat st {};
    // A file that says it is longer than the cap is refused before its bytes are read.
    if (!rules.headOnly && ::fstat(fd, &st) == 0 && st.st_size > maxBytes)
        file.failure = OutsideFileFailure::TooLarge;
    else
        file.failure = readUpTo(fd, maxBytes, rules, &file.bytes);
    ::close(fd);
    // Bytes gathered before a failure are dropped, so callers do not get a partial file.
    if (!file.isRead())
        file.bytes.clear();
    return file;
}

QString outsideFileFailureText(OutsideFileFailure failure)
{
    switch (failure) {
    case OutsideFileFailure::None:
        break;
    case OutsideFileFailure::NotFound:
        return u"not found"_s;
    case OutsideFileFailure::NotRegularFile:
        return u"not a regular file"_s;
    case OutsideFileFailure::NotThisUsers:
        return u"not this user's file"_s;
    case OutsideFileFailure::TooLarge:
        return u"too large"_s;
    case OutsideFileFailure::ReadFailed:
        return u"read failed"_s;
    case OutsideFileFailure::NoPermission:
        return u"no permission to read"_s;
    }
    // Reached for None, which has no words.
    return {};
}

} // namespace Platform
