#include "Platform/FolderListing.h"

#include "Platform/Log.h"

#include <QFile>
#include <QSet>

#include <dirent.h>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// The bytes as text for a log line: printable ASCII as it is, every other byte as "\xHH".
QString escapedBytes(const QByteArray& bytes)
{
    QString shown;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7F && code != '\\')
            shown += QLatin1Char(byte);
        else
            shown += u"\\x"_s + QString::number(code, 16).toUpper().rightJustified(2, u'0');
    }
    return shown;
}

struct RawNames {
    QSet<QByteArray> decodable;
    QList<QByteArray> undecodable;
};

// Every entry of the folder as the system gives its bytes.
RawNames rawNamesOf(const QString& folder)
{
    RawNames names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (QFile::encodeName(QFile::decodeName(bytes)) == bytes)
            names.decodable.insert(bytes);
        else
            names.undecodable.append(bytes);
    }
    ::closedir(dir);
    return names;
}

// Whether the listing would have taken the name by what can be told without reaching the entry
// (its decoded name reaches nothing): hidden or not, and the name filters.
bool wouldBeListed(const QByteArray& bytes, const QStringList& nameFilters, QDir::Filters filters)
{
    if (bytes.startsWith('.') && !filters.testFlag(QDir::Hidden))
        return false;
    return nameFilters.isEmpty() || QDir::match(nameFilters, QFile::decodeName(bytes));
}

} // namespace

QStringList decodableEntryList(const QDir& folder, const QStringList& nameFilters, QDir::Filters filters,
                               QDir::SortFlags sort)
{
    const QString path = folder.absolutePath();
    RawNames raw = rawNamesOf(path);
    for (const QByteArray& bytes : std::as_const(raw.undecodable)) {
        if (wouldBeListed(bytes, nameFilters, filters))
            Log::line(u"##### \"%1\" left out of the listing of \"%2\" (its name is not valid text)"_s.arg(
                Log::nameForLog(escapedBytes(bytes)), Log::nameForLog(path)));
    }
    QStringList kept;
    for (const QString& name : folder.entryList(nameFilters, filters, sort)) {
        // Each name's bytes once: a file named with replacement characters and one whose bytes
        // decode to the same text may both be listed under that text, and only one is that file.
        if (raw.decodable.remove(QFile::encodeName(name)))
            kept << name;
    }
    return kept;
}

} // namespace Platform
