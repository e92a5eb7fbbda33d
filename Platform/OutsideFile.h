#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace Platform {

// Why a file from outside (a shared folder, a path the user or another process handed in) was
// not read.
enum class OutsideFileFailure {
    None,
    NotFound,       // nothing at the path, or a folder on the way is missing
    NotRegularFile, // a link, a FIFO, a device, a socket or a folder
    NotThisUsers,   // owned by another user
    TooLarge,       // longer than the cap
    ReadFailed,     // opened but not read whole
    NoPermission,   // exists but this user may not read it
};

// What may be read.
struct OutsideFileRules {
    // Whose files are read. Files root owns came with the system; a file another user owns in a
    // shared folder may be swapped at any moment by that user.
    enum class Owner { ThisUser, ThisUserOrRoot, Anyone };
    Owner owner = Owner::ThisUserOrRoot;
    // A link at the last component is followed (a document the user handed in by its link)
    // instead of refused.
    bool followLink = false;
    // A file longer than the cap gives its first maxBytes instead of failing.
    bool headOnly = false;
};

// A document the user hands in to be printed: anyone's readable file, by a link too.
inline constexpr OutsideFileRules kDocumentRules{.owner = OutsideFileRules::Owner::Anyone, .followLink = true};

// The bytes of a file read through readOutsideFile, or why there are none.
struct OutsideFile {
    QByteArray bytes;
    OutsideFileFailure failure = OutsideFileFailure::None;

    bool isRead() const { return failure == OutsideFileFailure::None; }
};

// The one way a file from outside is opened: the last component is not followed when it is a
// link (unless the rules say so), the open never blocks (a FIFO without a writer, a device), and
// what was opened is checked with fstat for being a regular file of an owner the rules allow
// before a byte is read. Returns the open descriptor (close-on-exec, non-blocking, read-only) or -1 with
// *failure set.
int openOutsideFile(const QString& path, const OutsideFileRules& rules, OutsideFileFailure* failure);

// The same for a file streamed rather than read whole: the descriptor is handed to the file (read
// only, closed with it; a file opened from a descriptor has no name). False with *failure set.
bool openOutsideFile(QFile& file, const QString& path, const OutsideFileRules& rules, OutsideFileFailure* failure);

// The whole file, at most maxBytes of it, read through openOutsideFile.
OutsideFile readOutsideFile(const QString& path, qint64 maxBytes, const OutsideFileRules& rules = {});

// The failure in words, for log lines ("not a regular file").
QString outsideFileFailureText(OutsideFileFailure failure);

} // namespace Platform
