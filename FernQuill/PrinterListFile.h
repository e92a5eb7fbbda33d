#pragma once

#include "FernLoft/DestinationInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The launcher's printer-list file: a file in a shared folder whose first line is the destination
// of the run in its text form. The file is trusted only when it is a regular file (not a link)
// owned by this user; it is read up to a size cap and never deleted.
class PrinterListFile {
public:
    static constexpr qint64 kMaxBytes = 64 * 1024;

    // Whether the path names a printer-list file (by its prefix).
    static bool isPrinterListPath(const QString& path);
    // The file's lines (split at line feeds); nullopt when it is not trusted, is too large, or is
    // not UTF-8 text.
    static std::optional<QStringList> readLines(const QString& path);
    // The lines of a file's bytes; nullopt when they are too many or not UTF-8 text.
    static std::optional<QStringList> linesFromBytes(const QByteArray& bytes);
    // The destination of the first line; nullopt when there is none, it gives no server address,
    // or it holds a name that DestinationInfo::isValidName refuses.
    static std::optional<DestinationInfo> destinationFromLines(const QStringList& lines);
};
