/*
 * Works out where the Library, data and temporary folders lie, from the environment with
 * fallbacks, and creates folders with chosen modes. The Library and data getters only compute a
 * path, while privateTemporaryFolder() also makes and checks its folder. Nothing is cached: the
 * variables are read again at each call.
 */
#include "Platform/Folders.h"

#include "Platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

QString environmentPath(const char* name)
{
    // A variable set to nothing counts as unset, so callers fall back in both cases.
    return qEnvironmentVariableIsEmpty(name) ? QString() : QDir::cleanPath(qEnvironmentVariable(name));
}

// Makes the folder 0700 if it is missing, then trusts it only when it is a directory of ours
// that nobody else can enter; otherwise the reason why not.
std::optional<QString> privateFolderRefusal(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // A folder that already exists is no failure here; the checks below decide whether it will do.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return u"fail to create \"%1\" (%2)"_s.arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link fails the directory test. The mask 077
    // covers all group and other bits: 0700 passes, while 0750 leaves 050 and is refused.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return u"\"%1\" is not a private folder of this user"_s.arg(path);
    return std::nullopt;
}

} // namespace

QString Folders::userLibrary()
{
    const QString overridden = environmentPath("FERNHARBOUR_USER_LIBRARY");
    if (!overridden.isEmpty())
        return overridden;
    return userDataHome() + u"/FernHarbour/Library"_s;
}

QString Folders::userDataHome()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString Folders::localLibrary()
{
    const QString overridden = environmentPath("FERNHARBOUR_LOCAL_LIBRARY");
    return overridden.isEmpty() ? u"/usr/local/share/FernHarbour/Library"_s : overridden;
}

std::optional<QString> Folders::privateTemporaryFolder(QString* reason)
{
    const QString runtime = environmentPath("XDG_RUNTIME_DIR");
    QString path;
    // A runtime folder that is named but absent also leads to the fallback, where the user id
    // keeps users of a shared /tmp apart, as in "/tmp/fernharbour-1000".
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        path = runtime + u"/fernharbour"_s;
    } else {
        const QString tmp = environmentPath("TMPDIR");
        path = (tmp.isEmpty() ? u"/tmp"_s : tmp) + u"/fernharbour-"_s + QString::number(::getuid());
    }
    if (const std::optional<QString> refusal = privateFolderRefusal(path)) {
        Log::line(u"##### "_s + *refusal);
        if (reason)
            *reason = *refusal;
        return std::nullopt;
    }
    return path;
}

bool Folders::createFolders(const QString& path, const std::function<mode_t(const QString& level)>& modeOfLevel)
{
    const QStringList parts = path.split(u'/');
    QString prefix;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // "/a/b" splits into "", "a" and "b", so the prefix grows as "", "/a", "/a/b"; the empty
        // one is skipped.
        prefix += (i ? u"/"_s : QString()) + parts[i];
        if (prefix.isEmpty() || QFileInfo(prefix).isDir())
            continue;
        const mode_t mode = modeOfLevel(prefix);
        const QByteArray native = QFile::encodeName(prefix);
        // mkdir() takes the file-creation mask off the mode and chmod() puts those bits back:
        // under mask 022, 0775 is made as 0755 and then set to 0775.
        if (::mkdir(native.constData(), mode) == 0) {
            ::chmod(native.constData(), mode);
            continue;
        }
        // Kept before anything else can replace it: EACCES and ENOSPC must reach the log as such.
        const int error = errno;
        // Another process may have made the level in the meantime, which is no failure and is not
        // logged.
        if (!QFileInfo(prefix).isDir())
            Log::line(u"##### fail to create \"%1\" (%2)"_s.arg(Log::nameForLog(prefix),
                                                                QString::fromLocal8Bit(std::strerror(error))));
    }
    return QFileInfo(path).isDir();
}

bool Folders::createPrivateFolders(const QString& path)
{
    return createFolders(path, [](const QString&) { return mode_t(0700); });
}

} // namespace Platform
