#pragma once

#include <QString>
#include <functional>
#include <optional>

#include <sys/types.h>

namespace Platform {

// The folders the system keeps its files in.
class Folders {
public:
    // The user's Library: $FERNHARBOUR_USER_LIBRARY, else <userDataHome>/FernHarbour/Library.
    static QString userLibrary();
    // The folder of the user's data files, $XDG_DATA_HOME, else ~/.local/share. The XDG base
    // directory rule wants it, and each level above it, made 0700 when missing.
    static QString userDataHome();
    // The machine-wide Library: $FERNHARBOUR_LOCAL_LIBRARY, else /usr/local/share/FernHarbour/Library.
    static QString localLibrary();
    // A folder only this user can reach: $XDG_RUNTIME_DIR/fernharbour, else $TMPDIR/fernharbour-<uid>.
    // Created with mode 0700 when missing; nullopt when it cannot be made or is not a real
    // directory owned by this user and closed to everyone else (a symlink is refused); then
    // *reason (when given) says why, as the log does.
    static std::optional<QString> privateTemporaryFolder(QString* reason = nullptr);
    // Makes each missing level of the path, with exactly the mode modeOfLevel gives for it
    // (whatever the file-creation mask); levels that exist keep theirs. A level that cannot be
    // made is logged with the reason the system gave, and the rest is left to the next level.
    // True when the path is a folder at the end.
    static bool createFolders(const QString& path, const std::function<mode_t(const QString& level)>& modeOfLevel);
    // The same, every level this user's alone (0700).
    static bool createPrivateFolders(const QString& path);
};

} // namespace Platform
