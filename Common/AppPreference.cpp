#include "Common/AppPreference.h"

#include "Common/AppUtil.h"
#include "Common/FavoriteFile.h"
#include "Common/PreferenceKeys.h"
#include "FernLoft/DestinationKeys.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"
#include "Platform/CredentialStore.h"
#include "Platform/Exception.h"
#include "Platform/FolderListing.h"
#include "Platform/Folders.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"
#include "Platform/PropertyList.h"
#include "Platform/SafeFile.h"
#include "Platform/SystemInfo.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QUrl>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace PreferenceKeys;
using Platform::PlistArray;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

const QString kMakerFolder = u"VOSKELAR"_s;
const QString kKindFavorite = u"favorite"_s;
const QString kKindProfile = u"profile"_s;
const QString kKindSpotColor = u"SpotColor"_s;
const QString kKindSpotColorDataUser = u"SpotColorDataUser"_s;
const QString kProfileExtension = u".cps"_s;
const QString kOptionWindowTitleFormat = u"VK FernHarbour for %@"_s;
const QString kPathFileName = u"path.txt"_s;
const QString kScriptFileName = u"Script.txt"_s;

bool isNewFolderLayout()
{
    return Platform::SystemInfo::shared().systemVersion() >= AppPreference::kSystemVersion10_7;
}

// The path up to and including its last component named exactly "Library"; unchanged without one.
QString cutAfterLibrary(const QString& path)
{
    QStringList parts = path.split(u'/');
    const qsizetype last = parts.lastIndexOf(u"Library"_s);
    if (last < 0)
        return path;
    parts.resize(last + 1);
    return parts.join(u'/');
}

// Entries of the folder that are visible, non-hidden files accepted by the name test.
template <typename NameTest> QStringList visibleFilesOf(const QString& folder, NameTest accepts)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : Platform::decodableEntryList(
             dir, {}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (!name.startsWith(u'.') && accepts(name) && info.exists() && !info.isDir() && !isFileInVisible(path))
            paths << path;
    }
    return paths;
}

// The lines of a profile's text with their line ends (CR LF, LF or CR) removed.
QStringList profileLines(const QString& text)
{
    QString normalized = text;
    normalized.replace(u"\r\n"_s, u"\n"_s);
    normalized.replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    if (normalized.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

void insertProfileLine(PlistDict& dictionary, const QString& line)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    const qsizetype equals = line.indexOf(u'=', start);
    if (equals <= start)
        return;
    dictionary.insert(line.mid(start, equals - start), line.mid(equals + 1));
}

#ifndef FERN_LAUNCHER_BUILD
// The account that held a destination's secret before accounts named their list; one account
// was shared by every list and product copy that knew a destination of that name and zone.
QString legacyCredentialAccount(const DestinationInfo& info)
{
    return info.httpDestinationName() + u'@' + info.nbpZone();
}

// The "password" entries that older data of a stored list keeps in the clear, by credential account.
QHash<QString, PlistValue> storedClearTextByAccount(const PlistValue& stored, const QString& key)
{
    QHash<QString, PlistValue> entries;
    for (const PlistValue& element : stored.toArray()) {
        const auto info = DestinationInfo::destinationInfoWithDictionary(element);
        if (const PlistValue* clearText = info ? info->toDictionary().find(DestinationKeys::kPassword) : nullptr)
            entries.insert(AppPreference::credentialAccount(*info, key), *clearText);
    }
    return entries;
}

// Removes the destination's secret under its account and under the account of older data.
void removeSecrets(Platform::CredentialStore& store, const QString& account, const DestinationInfo& info)
{
    store.removePassword(kCredentialService, account);
    store.removePassword(kCredentialService, legacyCredentialAccount(info));
}

// Hands the destination's password to the store (an empty one removes it). True when nothing
// needs to stay in the stored dictionary: the password is empty, or a store that outlives the
// run accepted it, in which case a copy under the older account is moved away.
bool storeSecret(Platform::CredentialStore& store, const QString& account, const DestinationInfo& info)
{
    const QString password = info.password();
    if (password.isEmpty()) {
        removeSecrets(store, account, info);
        return true;
    }
    if (!store.setPassword(kCredentialService, account, password)) {
        Platform::Log::line(u"##### fail to keep the password of \"%1\""_s.arg(info.httpDestinationName()));
        return false;
    }
    if (!store.keepsSecretsAcrossRuns())
        return false;
    store.removePassword(kCredentialService, legacyCredentialAccount(info));
    return true;
}
#endif

[[noreturn]] void failAppletHandOver()
{
    throw Platform::Exception(BSLocalizedString(kStrError), BSLocalizedString(kMsgFailToSaveApplet));
}

} // namespace

AppPreference::AppPreference()
    : m_miscellaneous([](const QString& path) -> std::shared_ptr<const PlistDict> {
          const std::optional<PlistValue> value = Platform::PropertyList::readFile(path);
          return value && value->isDict() ? std::make_shared<const PlistDict>(value->toDict()) : nullptr;
      })
{
}

AppPreference& AppPreference::sharedInstance()
{
    return Platform::SharedInstance<AppPreference>::get();
}

Platform::StringEncoding AppPreference::stringEncodingForServer() const
{
#ifdef FERN_LAUNCHER_BUILD
    return Platform::StringEncoding::ShiftJIS;
#else
    return Platform::StringEncoding::UTF8;
#endif
}

#ifdef FERN_LAUNCHER_BUILD
// The launcher's own entry may hold, under its version, a dictionary of the same keys that
// replaces it; a named application's entry is taken as it stands.
PlistDict AppPreference::_entryForVersion(const PlistDict& entry, bool ownEntry)
{
    const QString version = BSPrincipalBundle().infoValue(kCFBundleShortVersionString).toString();
    const PlistValue* byVersion = ownEntry && !version.isEmpty() ? entry.find(version) : nullptr;
    return byVersion ? byVersion->toDict() : entry;
}
namespace {
const QString kNoInfomationsLine = u"## fail to retrieve infomations dictionary"_s;
}
#else
PlistDict AppPreference::_entryForVersion(const PlistDict& entry, bool)
{
    return entry;
}
namespace {
const QString kNoInfomationsLine = u"##### fail to retrieve infomations dictionary"_s;
}
#endif

PlistValue AppPreference::_infomationsForAppType(const QString& appName, const QString& key) const
{
    const Platform::Bundle& bundle = BSPrincipalBundle();
    const QString name = appName.isNull() ? bundle.infoValue(kCFBundleName).toString() : appName;
    const std::shared_ptr<const PlistDict> miscellaneous =
        m_miscellaneous.valueForPath(bundle.pathForResource(kMiscellaneousResource, u"plist"_s));
    const PlistValue* entry = miscellaneous && !name.isEmpty() ? miscellaneous->find(name) : nullptr;
    if (!entry || !entry->isDict()) {
        Platform::Log::line(kNoInfomationsLine);
        return {};
    }
    return _entryForVersion(entry->toDict(), appName.isNull()).value(key);
}

QString AppPreference::_productFolderNameWithAppName(const QString& appName) const
{
    return _infomationsForAppType(appName, kProductFolderName).toString();
}

QString AppPreference::_subFolderNameWithAppName(const QString& appName) const
{
    return _infomationsForAppType(appName, kSubFolderName).toString();
}

QString AppPreference::ppdFileNameWithAppName(const QString& appName) const
{
    return _infomationsForAppType(appName, kPpdFileName).toString();
}

QString AppPreference::panesTreeFileNameWithAppName(const QString& appName) const
{
    return _infomationsForAppType(appName, kPanesTreeFileName).toString();
}

QString AppPreference::convertTableFileNameWithAppName(const QString& appName) const
{
    return _infomationsForAppType(appName, kConvertTableFileName).toString();
}

QStringList AppPreference::supportedIotTypesWithAppName(const QString& appName) const
{
    QStringList codes;
    const PlistValue stored = _infomationsForAppType(appName, kSupportedIotTypes);
    for (const PlistValue& code : stored.toArray())
        codes << code.toString();
    return codes;
}

QString AppPreference::nbpTypeWithAppName(const QString& appName) const
{
    return _infomationsForAppType(appName, kNbpType).toString();
}

QString AppPreference::optionWindowTitleWithAppName(const QString& appName) const
{
    const PlistValue suffix = _infomationsForAppType(appName, kOptionWindowTitleSuffix);
    if (!suffix.isString())
        return QString();
    return Platform::cocoaFormat(kOptionWindowTitleFormat, suffix.toString());
}

bool AppPreference::isJapanesePreferred() const
{
    if (!_japanesePreferred) {
        const QStringList localizations = BSPrincipalBundle().preferredLocalizations();
        _japanesePreferred =
            !localizations.isEmpty() && (localizations.first() == u"Japanese"_s || localizations.first() == u"ja"_s);
    }
    return *_japanesePreferred;
}

QString AppPreference::credentialAccount(const DestinationInfo& info, const QString& key)
{
    const QString domain = Platform::UserDefaults::standardUserDefaults().domain();
    QStringList parts;
    for (const QString& part : {domain, key, info.httpDestinationName(), info.nbpZone()})
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(u'/');
}

// The stored list under the key as records, non-dictionary elements dropped; nullopt when the
// key is absent.
std::optional<QList<DestinationInfo>> AppPreference::_storedDestinationInfoList(const QString& key)
{
    const PlistValue stored = Platform::UserDefaults::standardUserDefaults().objectForKey(key);
    if (!stored.isArray())
        return std::nullopt;
    QList<DestinationInfo> list;
    for (const PlistValue& element : stored.toArray()) {
        if (auto info = DestinationInfo::destinationInfoWithDictionary(element))
            list << *info;
    }
    return list;
}

void AppPreference::_storeDestinationArray(const PlistArray& stored, const QString& key)
{
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    defaults.setObject(stored, key);
    if (!defaults.synchronize())
        Platform::Log::line(u"##### fail to synchronize userDefaults"_s);
}

#ifdef FERN_LAUNCHER_BUILD
// The launcher's destinations have no password, and its lists never reach the credential store,
// where the printing application's copies keep theirs under accounts the launcher must not touch.
std::optional<QList<DestinationInfo>> AppPreference::destinationInfoListForKey(const QString& key) const
{
    return _storedDestinationInfoList(key);
}

void AppPreference::saveDestinationInfoList(const QList<DestinationInfo>& list, const QString& key)
{
    PlistArray stored;
    for (const DestinationInfo& info : list) {
        PlistDict dictionary = info.toDictionary();
        dictionary.remove(DestinationKeys::kPassword);
        stored.push_back(dictionary);
    }
    _storeDestinationArray(stored, key);
}
#else
std::optional<QList<DestinationInfo>> AppPreference::destinationInfoListForKey(const QString& key) const
{
    std::optional<QList<DestinationInfo>> list = _storedDestinationInfoList(key);
    if (!list)
        return std::nullopt;
    Platform::CredentialStore& store = Platform::CredentialStore::shared();
    for (DestinationInfo& info : *list) {
        if (!info.toDictionary().contains(DestinationKeys::kPassword)) {
            auto secret = store.password(kCredentialService, credentialAccount(info, key));
            if (!secret)
                secret = store.password(kCredentialService, legacyCredentialAccount(info));
            if (secret)
                info.setPassword(*secret);
        }
    }
    return list;
}

// A clear-text "password" of older data stays as it was stored until a lasting store holds the
// secret: with the store out of reach the next run would otherwise have no password at all.
void AppPreference::saveDestinationInfoList(const QList<DestinationInfo>& list, const QString& key)
{
    Platform::CredentialStore& store = Platform::CredentialStore::shared();
    const PlistValue previous = Platform::UserDefaults::standardUserDefaults().objectForKey(key);
    const QHash<QString, PlistValue> clearText = storedClearTextByAccount(previous, key);
    QSet<QString> kept;
    PlistArray stored;
    for (const DestinationInfo& info : list) {
        const QString account = credentialAccount(info, key);
        kept.insert(account);
        PlistDict dictionary = info.toDictionary();
        dictionary.remove(DestinationKeys::kPassword);
        if (!storeSecret(store, account, info) && clearText.contains(account))
            dictionary.insert(DestinationKeys::kPassword, clearText.value(account));
        stored.push_back(dictionary);
    }
    for (const PlistValue& element : previous.toArray()) {
        const auto info = DestinationInfo::destinationInfoWithDictionary(element);
        if (info && !kept.contains(credentialAccount(*info, key)))
            removeSecrets(store, credentialAccount(*info, key), *info);
    }
    _storeDestinationArray(stored, key);
}
#endif

QStringList AppPreference::_subFolderPathArray(const QString& kind, bool create) const
{
    const bool newLayout = isNewFolderLayout();
    QString base;
    QString subFolder;
    if (kind == kKindFavorite) {
        base = newLayout ? cutAfterLibrary(Platform::Folders::userLibrary()) : Platform::Folders::userLibrary();
        subFolder = u"Preferences"_s;
    } else {
        base = Platform::Folders::localLibrary();
        subFolder = newLayout ? u"Preferences"_s : u"Printers"_s;
    }
    const QString product = _productFolderNameWithAppName(QString());
    const QString application = _subFolderNameWithAppName(QString());
    if (base.isEmpty() || product.isEmpty() || application.isEmpty())
        return {};
    const QString path = QStringList{base, subFolder, kMakerFolder, product, application, kind}.join(u'/');
    if (create && !QFileInfo::exists(path))
        _createDirectoryRecursively(path);
    return {path};
}

// Each missing level is made with exactly 0775, whatever the file-creation mask, except the
// levels of the user's data home and above it, which are made 0700 as the XDG base directory
// rule asks. Levels that exist keep their permissions; a level that cannot be made is logged and
// the rest is left to the next level.
void AppPreference::_createDirectoryRecursively(const QString& path)
{
    const QString dataHome = Platform::Folders::userDataHome();
    Platform::Folders::createFolders(path, [&dataHome](const QString& level) {
        const bool baseLevel = dataHome == level || dataHome.startsWith(level + u'/');
        return mode_t(baseLevel ? 0700 : 0775);
    });
}

QStringList AppPreference::favoriteFolderPathArray(bool create) const
{
    return _subFolderPathArray(kKindFavorite, create);
}

QStringList AppPreference::profileFolderPathArray(bool create) const
{
    return _subFolderPathArray(kKindProfile, create);
}

QStringList AppPreference::spotColorFolderPathArray(bool create) const
{
    return _subFolderPathArray(kKindSpotColor, create);
}

QStringList AppPreference::spotColorDataUserFolderPathArray(bool create) const
{
    return _subFolderPathArray(kKindSpotColorDataUser, create);
}

QString AppPreference::_firstFolder(const QStringList& folders) const
{
    return folders.isEmpty() ? QDir::homePath() : folders.first();
}

QString AppPreference::firstProfileFolder(bool create) const
{
    return _firstFolder(profileFolderPathArray(create));
}

QString AppPreference::firstSpotColorFolder(bool create) const
{
    return _firstFolder(spotColorFolderPathArray(create));
}

QString AppPreference::firstSpotColorDataUserFolder(bool create) const
{
    return _firstFolder(spotColorDataUserFolderPathArray(create));
}

QStringList AppPreference::_pathArrayForOneProfileFolder(const QString& folder)
{
    return visibleFilesOf(folder, [](const QString& name) { return name.endsWith(kProfileExtension); });
}

QStringList AppPreference::_pathArrayForOneFavoriteFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable()) {
        Platform::Log::line(u"##### Fail to list \"%1\" (%2)"_s.arg(folder, info.exists() ? u"not a readable folder"_s
                                                                                          : u"no such folder"_s));
        return {};
    }
    return visibleFilesOf(folder, [](const QString& name) { return FavoriteFile::hasExtension(name); });
}

QStringList AppPreference::arrayForFavoritePath() const
{
    QStringList paths;
    for (const QString& folder : favoriteFolderPathArray(true))
        paths << _pathArrayForOneFavoriteFolder(folder);
    return paths;
}

std::optional<QString> AppPreference::saveFavoriteOnFavoriteDirectory(const QString& name, const QString& comment,
                                                                      const std::optional<PlistDict>& content)
{
    if (name.isNull() || !content)
        return std::nullopt;
    const QStringList folders = favoriteFolderPathArray(true);
    const QString path = folders.isEmpty() ? QString() : FavoriteFile::pathWithName(name, folders.first());
    if (path.isEmpty()) {
        Platform::Log::line(
            u"##### fail to save favorite \"%1\" (not a file name)"_s.arg(Platform::Log::nameForLog(name)));
        return std::nullopt;
    }
    FavoriteFile favorite;
    favorite.setOptions(*content);
    favorite.setComment(comment);
    if (!favorite.writeToFile(path))
        return std::nullopt;
    return path;
}

std::optional<PlistDict> AppPreference::profileDictionaryWithContentsOfFile(const QString& path,
                                                                            Platform::OutsideFileFailure* failure) const
{
    if (failure)
        *failure = Platform::OutsideFileFailure::None;
    if (path.isEmpty())
        return std::nullopt;
    // Profile folders are shared by the machine's users: only regular files of this user or root
    // are read, never past the cap, and never by an open that could block.
    const Platform::OutsideFile file = Platform::readOutsideFile(path, kMaxProfileBytes);
    if (failure)
        *failure = file.failure;
    if (file.failure == Platform::OutsideFileFailure::NotFound)
        throw Platform::Exception(u"File not found"_s, Platform::cocoaFormat(u"%@ not found"_s, path));
    std::optional<QString> text;
    QString error = Platform::outsideFileFailureText(file.failure);
    if (file.isRead()) {
        text = Platform::TextCodec::decode(file.bytes, stringEncodingForServer());
        if (!text) {
            error = u"not valid in the server encoding"_s;
            text = Platform::TextCodec::decode(file.bytes, Platform::StringEncoding::DOSLatin1);
        }
    }
    if (!text) {
        Platform::Log::line(Platform::cocoaFormat(u"##### fail to read \"%@\" (encoding=%d, error=%@)"_s,
                                                  Platform::Log::nameForLog(QFileInfo(path).fileName()),
                                                  int(stringEncodingForServer()), error));
        return std::nullopt;
    }
    PlistDict dictionary;
    for (const QString& line : profileLines(*text))
        insertProfileLine(dictionary, line);
    return dictionary;
}

// Each file is made anew, exclusively and for this user only, and renamed into place; a link or
// anything but a regular file of this user at its path is refused, never written through.
bool AppPreference::_writeHandOverFile(const QString& path, const QString& text) const
{
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        Platform::Log::line(u"##### \"%1\" isn't writable"_s.arg(path));
    QString reason;
    if (Platform::SafeFile::replaceContents(path, text.toUtf8(), 0600, &reason))
        return true;
    Platform::Log::line(u"##### fail to update \"%1\""_s.arg(path));
    Platform::Log::line(u"###Error: %1"_s.arg(reason));
    return false;
}

// The template program turns the two files into an applet; both are UTF-8 and live in the
// private temporary folder, so no other user can swap them before it reads them.
void AppPreference::makeDroplet(const QString& appletPath, const QString& script)
{
    const QString templatePath = BSPrincipalBundle().pathForResource(kAppletTemplateName, kAppletTemplateType);
    if (templatePath.isEmpty())
        return;
    const auto templateBundle = Platform::Bundle::bundleWithPath(templatePath);
    const auto privateFolder = Platform::Folders::privateTemporaryFolder();
    const QString folder = privateFolder ? *privateFolder : templatePath + u"/Contents/Resources"_s;
    const QString pathFile = folder + u'/' + kPathFileName;
    const QString scriptFile = folder + u'/' + kScriptFileName;
    const bool pathWritten = _writeHandOverFile(pathFile, appletPath);
    if (!_writeHandOverFile(scriptFile, script)) {
        Platform::Log::line(u"##### fail to save applet \"%1\""_s.arg(appletPath));
        failAppletHandOver();
    }
    if (!pathWritten) {
        Platform::Log::line(u"##### fail to save applet \"%1\""_s.arg(appletPath));
        failAppletHandOver();
    }
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    defaults.setObject(pathFile, kAppletPath);
    defaults.setObject(scriptFile, kAppletScript);
    if (!defaults.synchronize()) {
        Platform::Log::line(u"##### fail to synchronize userDefaults"_s);
        failAppletHandOver();
    }
    const QString executable = templateBundle ? templateBundle->executablePath() : QString();
    if (executable.isEmpty() || !QProcess::startDetached(executable, {}))
        Platform::Log::line(u"##### fail to launch \"%1\""_s.arg(templatePath));
}
