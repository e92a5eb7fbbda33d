#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace Platform {

// Writing a file whose folder others may reach: nothing is ever written through a link or into a
// file that is not this user's own. The bytes go into a sibling that is created exclusively (mode
// as given, less the file-creation mask) and renamed over the path when complete, so the path
// holds the old file or the whole new one, never a part.
class SafeFile {
public:
    // What a link found at the path means: a refusal, or (for a path the user has just chosen) a
    // name to put the new regular file at; the link is then replaced and its target left alone.
    enum class LinkAtPath { Refuse, Replace };

    SafeFile(const QString& path, mode_t mode, LinkAtPath linkAtPath = LinkAtPath::Refuse);
    // Removes the sibling when the file was not committed.
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the sibling. Refused when the path holds a NUL, or holds anything but a regular file
    // of this user (a link, unless linkAtPath says Replace). False with the reason.
    bool open(QString* reason);
    // Appends to the sibling; false when not all of the bytes were written.
    bool write(const QByteArray& bytes);
    // Puts the complete file at the path; false with the reason, the old file then unchanged.
    bool commit(QString* reason);
    // Drops what was written; the path is left as it was.
    void discard();

    // The whole replacement in one call: open, write and commit.
    static bool replaceContents(const QString& path, const QByteArray& bytes, mode_t mode, QString* reason);

    // A file that must be new: the complete sibling is linked at the path, which fails when
    // anything stands there (a link included, never followed). The path then holds nothing of ours
    // or the whole file.
    enum class NewFile { Created, Taken, Failed };
    static NewFile createContents(const QString& path, const QByteArray& bytes, mode_t mode, QString* reason);

private:
    // Flushes and closes the sibling; false when a write or the flush failed.
    bool closeSibling();

    QString m_path;
    QByteArray m_sibling;
    mode_t m_mode;
    LinkAtPath m_linkAtPath;
    int m_fd = -1;
    bool m_writeFailed = false;
};

} // namespace Platform
