#include "FernQuill/PrinterListFile.h"

#include "FernQuill/AppKeys.h"
#include "Platform/Log.h"
#include "Platform/TextCodec.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The file's bytes when the open descriptor is a regular file of this user within the cap.
std::optional<QByteArray> readTrustedFile(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
        st.st_size > PrinterListFile::kMaxBytes)
        return std::nullopt;
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
        if (bytes.size() > PrinterListFile::kMaxBytes)
            return std::nullopt;
    }
}

} // namespace

bool PrinterListFile::isPrinterListPath(const QString& path)
{
    return path.startsWith(AppKeys::kPrinterListPathPrefix);
}

std::optional<QStringList> PrinterListFile::readLines(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.contains('\0'))
        return std::nullopt;
    // O_NOFOLLOW refuses a link at the last component; fstat checks what was really opened.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Platform::Log::line(u"##### printer list not readable: "_s + path);
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = readTrustedFile(fd);
    ::close(fd);
    if (!bytes) {
        Platform::Log::line(u"##### printer list not trusted: "_s + path);
        return std::nullopt;
    }
    return linesFromBytes(*bytes);
}

std::optional<QStringList> PrinterListFile::linesFromBytes(const QByteArray& bytes)
{
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    const std::optional<QString> text = Platform::TextCodec::decode(bytes, Platform::StringEncoding::UTF8);
    if (!text)
        return std::nullopt;
    return text->split(u'\n');
}

std::optional<DestinationInfo> PrinterListFile::destinationFromLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    std::optional<DestinationInfo> info = DestinationInfo::destinationInfoWithString(lines.first());
    if (!info || info->nbpZone().isEmpty())
        return std::nullopt;
    return info;
}
