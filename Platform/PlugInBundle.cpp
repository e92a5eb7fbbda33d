/*
 * Finds plug-in bundles in a folder and loads one as a Qt plug-in. The paths from
 * bundlePathsInFolder can be passed to load, which checks the bundle and its executable before the
 * loader runs, then hands the bundle, loader and root object to the private constructor.
 */
#include "Platform/PlugInBundle.h"

#include "Platform/FolderListing.h"
#include "Platform/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPluginLoader>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

const QString kBundleExtension = u"bundle"_s;

bool isBundleFolder(const QFileInfo& info)
{
    return info.isDir() && info.suffix() == kBundleExtension;
}

} // namespace

QStringList PlugInBundle::bundlePathsInFolder(const QString& plugInsFolder)
{
    QStringList direct;
    const QString root = QDir::cleanPath(plugInsFolder);
    const QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden;
    const QStringList listed = decodableEntryList(QDir(root), {}, filters);
    // The walk also enters bundles, which is how nested ones are met and logged.
    QDirIterator it(root, filters, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!isBundleFolder(info))
            continue;
        // Both sides are cleaned, so a trailing slash on the given folder does not make a direct
        // bundle look nested.
        if (QDir::cleanPath(info.path()) == root) {
            if (listed.contains(info.fileName()))
                direct << info.filePath();
        } else {
            Log::line(u"###PlugIn: nested bundle skipped: %1"_s.arg(info.filePath()));
        }
    }
    // QDirIterator promises no order.
    direct.sort();
    return direct;
}

std::unique_ptr<PlugInBundle> PlugInBundle::load(const QString& bundlePath, QString* error)
{
    const auto fail = [&](const QString& reason) -> std::unique_ptr<PlugInBundle> {
        if (error)
            *error = reason;
        return nullptr;
    };
    std::optional<Bundle> bundle = Bundle::bundleWithPath(bundlePath);
    if (!bundle)
        return fail(u"no bundle at %1"_s.arg(bundlePath));
    if (bundle->infoValue(u"CFBundleExecutable"_s).toString().isEmpty())
        return fail(u"no executable named in %1"_s.arg(bundlePath));
    const QString executable = bundle->executablePath();
    if (!QFileInfo(executable).isFile())
        return fail(u"no executable at %1"_s.arg(executable));
    auto loader = std::make_unique<QPluginLoader>(executable);
    // Makes a missing symbol fail the load here rather than a later call.
    loader->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QObject* instance = loader->instance();
    if (!instance)
        return fail(loader->errorString());
    return std::unique_ptr<PlugInBundle>(new PlugInBundle(std::move(*bundle), std::move(loader), instance));
}

PlugInBundle::PlugInBundle(Bundle bundle, std::unique_ptr<QPluginLoader> loader, QObject* instance)
    : m_bundle(std::move(bundle)), m_loader(std::move(loader)), m_instance(instance)
{
}

// QPluginLoader is only declared in the header, so its deletion needs this file. Destroying the
// loader does not unload the library.
PlugInBundle::~PlugInBundle() = default;

QString PlugInBundle::bundleName() const
{
    // Cuts at the last dot only: "A.b.bundle" gives "A.b".
    return QFileInfo(m_bundle.bundlePath()).completeBaseName();
}

} // namespace Platform
