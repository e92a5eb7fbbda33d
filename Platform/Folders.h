#pragma once

#include <QString>
#include <optional>

namespace Platform {

// The folders the system keeps its files in.
class Folders {
public:
    // The user's Library: $FERNHARBOUR_USER_LIBRARY, else $XDG_DATA_HOME/FernHarbour/Library.
    static QString userLibrary();
    // The machine-wide Library: $FERNHARBOUR_LOCAL_LIBRARY, else /usr/local/share/FernHarbour/Library.
    static QString localLibrary();
    // A folder only this user can reach: $XDG_RUNTIME_DIR/fernharbour, else $TMPDIR/fernharbour-<uid>.
    // Created with mode 0700 when missing; nullopt when it cannot be made or is not a real
    // directory owned by this user and closed to everyone else (a symlink is refused).
    static std::optional<QString> privateTemporaryFolder();
};

} // namespace Platform
