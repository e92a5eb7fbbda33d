#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace Platform {

// Writing a file whose folder others may reach: nothing is ever written through a link or into a
// file that is not this user's own.
class SafeFile {
public:
    // Replaces the file at the path with the bytes, all or nothing: they go into a sibling that is
    // created exclusively (mode as given, less the file-creation mask) and renamed over the path.
    // Refused when the path holds a NUL or its last component is a symlink, or anything but a regular file of this
    // user. False with the reason when the file was not replaced; the old file is then unchanged.
    static bool replaceContents(const QString& path, const QByteArray& bytes, mode_t mode, QString* reason);
};

} // namespace Platform
