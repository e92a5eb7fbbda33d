/*
 * Finds resources, metadata and translated strings inside one bundle folder. Constructing a bundle
 * fixes its path and reads Info.plist at once, while the language order and the string tables are
 * worked out on first request and then kept. Copies share this loaded state through one pointer.
 * Path and text lookups both follow preferredLocalizations(), which matches the user's languages
 * against the .lproj folders present. The main bundle sits in a mutex-guarded slot and is created
 * when first asked for.
 */
#include "Platform/Bundle.h"

#include "Platform/FolderListing.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

const QString kBundleExecutableKey = u"CFBundleExecutable"_s;
const QString kBundleIdentifierKey = u"CFBundleIdentifier"_s;
const QString kAppleLanguagesKey = u"AppleLanguages"_s;
const QString kDefaultTable = u"Localizable"_s;
const QString kDevelopmentLocalization = u"en"_s;
const QString kLocalizationSuffix = u".lproj"_s;

// Older bundles name their localisation folders after the language in English.
QString legacyLocalizationName(const QString& language)
{
    if (language == u"en"_s)
        return u"English"_s;
    if (language == u"ja"_s)
        return u"Japanese"_s;
    return {};
}

// The bundle's localisation for a language name such as "ja-JP": the same name, its language
// part, or the legacy name of that language; "" when the bundle has none of them.
QString matchingLocalization(const QString& language, const QStringList& available)
{
    // Both separators are cut, so "ja-JP" and "ja_JP" each give "ja".
    const QString languagePart = language.section(u'-', 0, 0).section(u'_', 0, 0);
    for (const QString& candidate : {language, languagePart, legacyLocalizationName(languagePart)}) {
        if (!candidate.isEmpty() && available.contains(candidate))
            return candidate;
    }
    return {};
}

// The mutex covers creating and replacing the main bundle, not the use of a reference already
// handed out.
struct MainBundleState {
    std::mutex mutex;
    std::optional<Bundle> bundle;
};

MainBundleState& mainBundleState()
{
    static MainBundleState state;
    return state;
}

} // namespace

struct Bundle::Private {
    QString bundlePath;
    PlistDict info;

    // Guards localizations, which is written once and afterwards read without a lock.
    std::once_flag localizationsOnce;
    QStringList localizations;

    // String tables by "<localisation>/<table>", read on first use.
    std::mutex tablesMutex;
    // An unreadable file gets an entry too, so a missing table is tried on disk only once.
    QHash<QString, PlistDict> tables;

    QStringList availableLocalizations() const
    {
        const QDir resources(bundlePath + u"/Contents/Resources"_s);
        QStringList names;
        for (const QString& folder :
             decodableEntryList(resources, {u"*"_s + kLocalizationSuffix}, QDir::Dirs, QDir::Name))
            names.append(folder.chopped(kLocalizationSuffix.size()));
        return names;
    }

    // Reads nothing from user defaults until asked: the main bundle is needed to name the
    // standard defaults' domain.
    QStringList computeLocalizations() const
    {
        // With folders ja and English and AppleLanguages of "ja-JP", "fr", the first matches "ja",
        // the second matches nothing and is skipped, and the development language matches
        // "English": the result is ja, English.
        const QStringList available = availableLocalizations();
        QStringList preferred;
        const auto add = [&preferred](const QString& name) {
            if (!name.isEmpty() && !preferred.contains(name))
                preferred.append(name);
        };
        for (const PlistValue& language : UserDefaults::standardUserDefaults().arrayForKey(kAppleLanguagesKey))
            add(matchingLocalization(language.toString(), available));
        const QString development = matchingLocalization(kDevelopmentLocalization, available);
        // "en" is added even when the bundle has no such folder, so the list is never empty.
        add(development.isEmpty() ? kDevelopmentLocalization : development);
        return preferred;
    }

    // A value that is not a string counts as absent, which lets localizedString() go on to the
    // next localisation.
    std::optional<QString> tableString(const QString& localization, const QString& table, const QString& key)
    {
        // Held during the file read as well, so two threads asking for one table do not both load
        // it, and no insertion can disturb the iterator in use.
        const std::lock_guard lock(tablesMutex);
        const QString cacheKey = localization + u'/' + table;
        auto it = tables.find(cacheKey);
        if (it == tables.end()) {
            const QString path = bundlePath + u"/Contents/Resources/"_s + localization + kLocalizationSuffix + u'/' +
                                 table + u".strings"_s;
            it = tables.insert(cacheKey, PropertyList::readFile(path).value_or(PlistValue()).toDict());
        }
        const PlistValue* text = it->find(key);
        if (!text || !text->isString())
            return std::nullopt;
        return text->toString();
    }
};

Bundle& Bundle::mainBundle()
{
    MainBundleState& state = mainBundleState();
    const std::lock_guard lock(state.mutex);
    // The constructor runs under the lock, and std::mutex is not recursive: nothing it calls may
    // come back to mainBundle().
    if (!state.bundle)
        state.bundle.emplace(QCoreApplication::applicationDirPath() + u"/../.."_s);
    return *state.bundle;
}

// Only the shared pointer inside the main bundle changes. Copies made earlier keep the old data,
// and a reference from infoDictionary() dangles once no copy holds that data.
void Bundle::setMainBundlePath(const QString& bundlePath)
{
    MainBundleState& state = mainBundleState();
    const std::lock_guard lock(state.mutex);
    // Assigning keeps references to the main bundle valid.
    if (state.bundle)
        *state.bundle = Bundle(bundlePath);
    else
        state.bundle.emplace(bundlePath);
}

std::optional<Bundle> Bundle::bundleWithPath(const QString& bundlePath)
{
    // Only the folder is required; a bundle without a readable Info.plist is still returned, with
    // an empty info dictionary.
    if (!QFileInfo(bundlePath + u"/Contents"_s).isDir())
        return std::nullopt;
    return Bundle(bundlePath);
}

Bundle::Bundle(const QString& bundlePath) : d(std::make_shared<Private>())
{
    // Made absolute so that a later change of working directory has no effect, and cleaned so that
    // "X.app/Contents/MacOS/../.." becomes "X.app". It must be set before contentsPath() is used
    // below.
    d->bundlePath = QDir::cleanPath(QFileInfo(bundlePath).absoluteFilePath());
    const std::optional<PlistValue> info = PropertyList::readFile(contentsPath() + u"/Info.plist"_s);
    if (info)
        d->info = info->toDict();
}

Bundle::Bundle(const Bundle&) = default;
Bundle& Bundle::operator=(const Bundle&) = default;
Bundle::~Bundle() = default;

QString Bundle::bundlePath() const
{
    return d->bundlePath;
}

QString Bundle::contentsPath() const
{
    return d->bundlePath + u"/Contents"_s;
}

QString Bundle::resourcePath() const
{
    return contentsPath() + u"/Resources"_s;
}

QString Bundle::plugInsPath() const
{
    return contentsPath() + u"/PlugIns"_s;
}

QString Bundle::executablePath() const
{
    const QString executable = infoValue(kBundleExecutableKey).toString();
    // Without this test a missing name would yield the MacOS folder itself as the executable.
    return executable.isEmpty() ? QString() : contentsPath() + u"/MacOS/"_s + executable;
}

QString Bundle::bundleIdentifier() const
{
    return infoValue(kBundleIdentifierKey).toString();
}

const PlistDict& Bundle::infoDictionary() const
{
    return d->info;
}

PlistValue Bundle::infoValue(const QString& key) const
{
    return d->info.value(key);
}

QString Bundle::pathForResource(const QString& name, const QString& type) const
{
    if (name.isEmpty())
        return {};
    const QString fileName = type.isEmpty() ? name : name + u'.' + type;
    const QString unlocalized = resourcePath() + u'/' + fileName;
    // A file directly in Resources wins over a localised one of the same name.
    if (QFileInfo::exists(unlocalized))
        return unlocalized;
    for (const QString& localization : preferredLocalizations()) {
        const QString localized = resourcePath() + u'/' + localization + kLocalizationSuffix + u'/' + fileName;
        if (QFileInfo::exists(localized))
            return localized;
    }
    return {};
}

QString Bundle::pathForImageResource(const QString& name) const
{
    // The bare name comes first, for names that already carry an extension. Each type is tried in
    // all folders before the next, so a localised png beats an unlocalised tiff.
    for (const QString& type : {QString(), u"png"_s, u"tiff"_s, u"tif"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"bmp"_s}) {
        const QString path = pathForResource(name, type);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QStringList Bundle::pathsForResourcesOfType(const QString& type, const QString& subdirectory) const
{
    const QDir folder(subdirectory.isEmpty() ? resourcePath() : resourcePath() + u'/' + subdirectory);
    const QStringList filter = {type.isEmpty() ? u"*"_s : u"*."_s + type};
    QStringList paths;
    // Folders are listed too, since a resource may itself be a directory. Localisation folders are
    // not searched.
    for (const QString& name :
         decodableEntryList(folder, filter, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

QString Bundle::localizedString(const QString& key, const QString& table) const
{
    const QString tableName = table.isEmpty() ? kDefaultTable : table;
    // The fallback works per key: one missing from the "ja" table can still be found in "en".
    for (const QString& localization : preferredLocalizations()) {
        if (std::optional<QString> text = d->tableString(localization, tableName, key))
            return *text;
    }
    return key;
}

QStringList Bundle::preferredLocalizations() const
{
    // Concurrent first callers wait for one computation. Later changes to AppleLanguages do not
    // reach this bundle or its copies.
    std::call_once(d->localizationsOnce, [this] { d->localizations = d->computeLocalizations(); });
    return d->localizations;
}

} // namespace Platform
