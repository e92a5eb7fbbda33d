/*
 * Turns a script into an applet: a bundle folder with a copied runner, its libraries and the
 * script, plus a desktop entry that starts it. run() finds two hand-over files through the
 * application's user defaults, one with the target path and one with the script, and takes both
 * in. The bundle is built in a fresh folder beside the target and renamed into place only when
 * complete. The helpers for building and placing report a failure as a text, with an empty string
 * for success, and run() logs it.
 */
#include "FernQuill/Applet/AppletForge.h"

#include "Common/PreferenceKeys.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"
#include "Platform/SafeFile.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The shared libraries of ours that the runner links (file names in the application's Frameworks).
const QStringList kRunnerLibraries = QString::fromUtf8(FERN_APPLET_RUNNER_LIBRARIES).split(u':', Qt::SkipEmptyParts);
const QString kContents = u"/Contents"_s;
// The applet's Info.plist.
const QString kInfoExecutable = u"CFBundleExecutable"_s;
const QString kInfoPackageType = u"CFBundlePackageType"_s;
const QString kApplicationPackageType = u"APPL"_s;
constexpr mode_t kBundleMode = 0755;
// The script can be read and written by its owner alone, unlike the bundle's folders, which others
// may enter.
constexpr mode_t kScriptMode = 0600;

void log(const QString& text)
{
    Platform::Log::line(u"##### applet not saved: "_s + text);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// putInPlace fills info with lstat, so a symbolic link to a folder does not pass as a folder.
bool isOwnFolder(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// The desktop-entry string escapes.
QString desktopString(const QString& text)
{
    // Backslashes are doubled, and a space is escaped only at the start, where a reader of the
    // entry would skip it as padding after the equals sign.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u' ' && i == 0)
            out += u"\\s"_s;
        else
            out += c;
    }
    return out;
}

bool makeFolder(const QString& path)
{
    return ::mkdir(encoded(path).constData(), kBundleMode) == 0;
}

bool copyExecutable(const QString& from, const QString& to, mode_t mode)
{
    // QFile::copy refuses an existing target. The chmod sets the mode exactly, whatever the
    // source's mode or the umask.
    return QFile::copy(from, to) && ::chmod(encoded(to).constData(), mode) == 0;
}

bool removeTree(const QString& path)
{
    return QDir(path).removeRecursively();
}

} // namespace

// The application is found by going three levels up from the template:
// /opt/A.app/Contents/Resources/R.app gives /opt/A.app. This works on the text of the path alone,
// so the template must lie at that depth.
AppletForge::AppletForge(const QString& templateBundle)
    : m_templateBundle(templateBundle), m_application(QDir::cleanPath(templateBundle + u"/../../.."_s))
{
}

QString AppletForge::desktopExecValue(const QString& runnerPath)
{
    // Two layers of escaping, in this order: first the quoting of the Exec argument, then the
    // escapes of any desktop-entry string. The path /a/$b becomes "/a/\$b" and finally "/a/\\$b"
    // %F. Percent signs are doubled before %F is appended, or the field code that passes the
    // dropped files would be doubled too.
    QString quoted = u"\""_s;
    for (const QChar c : runnerPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    quoted.replace(u"%"_s, u"%%"_s);
    return desktopString(quoted + u" %F"_s);
}

bool AppletForge::run()
{
    const QString identifier = Platform::Bundle(m_application).bundleIdentifier();
    if (identifier.isEmpty()) {
        log(u"no application around "_s + m_templateBundle);
        return false;
    }
    const Platform::UserDefaults defaults(identifier);
    // Both files are taken before either result is tested, so a refused path file does not leave
    // an accepted script file lying about.
    const std::optional<QString> pathText =
        takeHandOverFile(defaults.stringForKey(PreferenceKeys::kAppletPath), kMaxPathFileBytes);
    const std::optional<QString> script =
        takeHandOverFile(defaults.stringForKey(PreferenceKeys::kAppletScript), kMaxScriptFileBytes);
    if (!pathText || !script)
        return false;
    const std::optional<QString> appletPath = appletPathFrom(*pathText);
    if (!appletPath)
        return false;
    const QFileInfo target(*appletPath);
    // The fresh folder is a hidden sibling of the target, which keeps the later rename within one
    // directory. For /home/u/Daily.app the pattern is /home/u/.Daily.app.XXXXXX, and mkdtemp fills
    // in the X characters.
    const QByteArray pattern = encoded(target.absolutePath() + u"/."_s + target.fileName() + u".XXXXXX"_s);
    QByteArray fresh = pattern;
    if (!::mkdtemp(fresh.data())) {
        log(u"cannot create a folder beside "_s + *appletPath);
        return false;
    }
    const QString freshPath = QFile::decodeName(fresh);
    // Whatever lies at freshPath after these two steps is removed: a half-built bundle after a
    // failure, the earlier applet after an exchange, or nothing after a plain rename.
    QString failure = buildBundle(freshPath, target.completeBaseName(), *script);
    if (failure.isEmpty())
        failure = putInPlace(freshPath, *appletPath);
    // Gone before the line is logged: whoever reads the log finds no half applet beside the path.
    removeTree(freshPath);
    if (!failure.isEmpty()) {
        log(failure);
        return false;
    }
    // Comes last because the entry points into the applet at its final path. If it fails, run()
    // returns false although the applet stays in place.
    return writeLauncherFile(*appletPath);
}

std::optional<QString> AppletForge::takeHandOverFile(const QString& path, qint64 maxBytes)
{
    if (path.isEmpty()) {
        log(u"no hand-over file named"_s);
        return std::nullopt;
    }
    // The checks use the opened descriptor, so they apply to the very file that is read.
    // O_NOFOLLOW refuses a symbolic link as the last part of the path.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
        info.st_size > maxBytes) {
        if (fd >= 0)
            ::close(fd);
        log(u"hand-over file refused: "_s + path);
        return std::nullopt;
    }
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // One byte more than allowed is requested, so a file that grew after fstat is noticed: with a
    // limit of 10, reading 11 bytes leads to refusal. A refused file is not deleted; an accepted
    // one is.
    const QByteArray bytes = file.read(maxBytes + 1);
    file.close();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (bytes.size() > maxBytes || decoder.hasError()) {
        log(u"hand-over file refused: "_s + path);
        return std::nullopt;
    }
    ::unlink(encoded(path).constData());
    return text;
}

std::optional<QString> AppletForge::appletPathFrom(const QString& text)
{
    // Cleaning comes first, so "/a/../b/" is judged and returned as "/b". The parent must already
    // exist as a folder. Control characters are refused, which includes a line break at the end of
    // the text; the path later goes into the line-based desktop entry.
    const QString path = QDir::cleanPath(text);
    const QFileInfo info(path);
    struct stat folder {};
    if (!path.startsWith(u'/') || path == u"/"_s || hasControlCharacter(path) ||
        ::stat(encoded(info.absolutePath()).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        log(u"not an applet path: "_s + text);
        return std::nullopt;
    }
    return path;
}

QString AppletForge::buildBundle(const QString& folder, const QString& name, const QString& script) const
{
    const QString contents = folder + kContents;
    const QString runner = QString::fromUtf16(kRunnerName);
    // mkdtemp creates its folder with mode 0700, so the bundle's top folder is opened to others
    // here.
    if (::chmod(encoded(folder).constData(), kBundleMode) != 0 || !makeFolder(contents) ||
        !makeFolder(contents + u"/MacOS"_s) || !makeFolder(contents + u"/Frameworks"_s) ||
        !makeFolder(contents + u"/Resources"_s))
        return u"cannot create the bundle's folders in "_s + folder;
    const Platform::PlistDict info{
        {kInfoExecutable, runner}, {PreferenceKeys::kCFBundleName, name}, {kInfoPackageType, kApplicationPackageType}};
    QString reason;
    if (!Platform::PropertyList::writeFile(contents + u"/Info.plist"_s, info, Platform::PropertyList::Format::Xml,
                                           &reason) ||
        !Platform::SafeFile::replaceContents(contents + u"/Resources/Script.txt"_s, script.toUtf8(), kScriptMode,
                                             &reason))
        return reason;
    if (!copyExecutable(m_templateBundle + kContents + u"/MacOS/"_s + runner, contents + u"/MacOS/"_s + runner, 0755))
        return u"cannot copy the runner"_s;
    // The runner comes from the template, but its libraries come from the Frameworks folder of the
    // surrounding application.
    for (const QString& library : kRunnerLibraries) {
        if (!copyExecutable(m_application + kContents + u"/Frameworks/"_s + library,
                            contents + u"/Frameworks/"_s + library, 0644))
            return u"cannot copy "_s + library;
    }
    return QString();
}

// An earlier applet (a folder of this user holding Contents/Info.plist) is swapped out at once,
// and then lies at the fresh folder's name; anything else at the path stays.
QString AppletForge::putInPlace(const QString& fresh, const QString& appletPath)
{
    const QByteArray from = encoded(fresh);
    const QByteArray to = encoded(appletPath);
    struct stat existing {};
    if (::lstat(to.constData(), &existing) != 0) {
        // RENAME_NOREPLACE makes the call fail if something has appeared at the path since lstat,
        // instead of overwriting it.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
            return u"cannot rename onto "_s + appletPath;
        return QString();
    }
    if (!isOwnFolder(existing) || !QFileInfo::exists(appletPath + kContents + u"/Info.plist"_s))
        return u"something other than an applet is at "_s + appletPath;
    // The exchange swaps both names in one step, so the path is at no moment without an applet;
    // run() then removes the old one under the fresh name.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0)
        return u"cannot replace "_s + appletPath;
    return QString();
}

bool AppletForge::writeLauncherFile(const QString& appletPath)
{
    const QFileInfo applet(appletPath);
    const QString runner = appletPath + kContents + u"/MacOS/"_s + QString::fromUtf16(kRunnerName);
    // For /home/u/Daily.app this writes /home/u/Daily.desktop with the name Daily.
    // completeBaseName cuts only the last suffix, so "a.b.app" becomes "a.b".
    const QString entry = u"[Desktop Entry]\nType=Application\nName="_s + desktopString(applet.completeBaseName()) +
                          u"\nTerminal=false\nExec="_s + desktopExecValue(runner) + u"\n"_s;
    QString reason;
    if (!Platform::SafeFile::replaceContents(applet.absolutePath() + u'/' + applet.completeBaseName() + u".desktop"_s,
                                             entry.toUtf8(), 0755, &reason)) {
        log(reason);
        return false;
    }
    return true;
}
