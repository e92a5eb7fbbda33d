#pragma once

// Folder entries whose names are not valid UTF-8, made through the POSIX calls (Qt cannot name
// them), with a valid name beside them that holds a replacement character of its own.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// "bad" and a byte that starts no UTF-8 sequence.
inline const QByteArray kUndecodableName = "bad\xFF";
// "odd" and U+FFFD written as valid UTF-8: a name that only looks like a decoded bad one.
inline const QByteArray kReplacementCharacterName = "odd\xEF\xBF\xBD";
// The undecodable name as a log line quotes it.
inline const QString kUndecodableNameInLog = QStringLiteral("bad\\xFF");

// Makes folder/name (a file, or a folder when asked); false when it cannot.
inline bool makeEntryNamed(const QString& folder, const QByteArray& name, bool asFolder)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    if (asFolder)
        return ::mkdir(path.constData(), 0700) == 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    return fd >= 0 && ::write(fd, "K=1\n", 4) == 4 && ::close(fd) == 0;
}

// An entry made with a name Qt cannot give back, removed again at the end (its folder's removal
// through Qt would leave it behind).
class EntryNamed {
public:
    EntryNamed(const QString& folder, const QByteArray& name, bool asFolder)
        : m_path(QFile::encodeName(folder) + '/' + name), m_asFolder(asFolder),
          m_made(makeEntryNamed(folder, name, asFolder))
    {
    }
    ~EntryNamed()
    {
        if (m_made)
            m_asFolder ? ::rmdir(m_path.constData()) : ::unlink(m_path.constData());
    }
    EntryNamed(const EntryNamed&) = delete;
    EntryNamed& operator=(const EntryNamed&) = delete;

    bool isMade() const { return m_made; }

private:
    QByteArray m_path;
    bool m_asFolder;
    bool m_made;
};
