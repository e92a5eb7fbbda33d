/*
 * Keeps settings in memory over two property-list files, one for the application's domain and one
 * for the global domain. Lookups try the application's values, then the global ones, then the
 * registered defaults, which are never written. Setters change memory and note the key;
 * synchronize() later merges the noted keys into the files and reads back what others wrote. One
 * mutex per instance guards the values, and a separate one guards the shared instance. Write
 * failures are shown to the user after the instance's mutex is released.
 */
#include "Platform/UserDefaults.h"

#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Folders.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

const QString kAppleLanguagesKey = u"AppleLanguages"_s;

// One stored domain: its values as last read or set, and the keys set since the last write.
// A write merges those keys into what the file holds then, so that changes another process made
// to other keys survive, and local changes are never overwritten by what is read back.
struct Domain {
    QString filePath; // empty when the domain's name cannot be a file name
    PlistDict values;
    QSet<QString> changedKeys;
    bool failureTold = false; // the user was told that the file could not be written

    // The dictionary the file holds: empty when there is no file, nullopt when it is unreadable.
    std::optional<PlistDict> readFile() const
    {
        if (filePath.isEmpty())
            return PlistDict();
        OutsideFileFailure failure = OutsideFileFailure::None;
        const std::optional<PlistValue> stored =
            PropertyList::readFile(filePath, PropertyList::kMaxFileBytes, &failure);
        if (failure == OutsideFileFailure::NotFound)
            return PlistDict();
        if (!stored || !stored->isDict()) {
            Log::line(
                u"##### user defaults: \"%1\" is not a property-list dictionary"_s.arg(Log::nameForLog(filePath)));
            return std::nullopt;
        }
        return stored->toDict();
    }

    void set(const QString& key, const PlistValue& value)
    {
        // Null stands for removal. The key is noted in both cases, because the next write must
        // also delete it from the file.
        if (value.isNull())
            values.remove(key);
        else
            values.insert(key, value);
        changedKeys.insert(key);
    }

    bool synchronize()
    {
        const std::optional<PlistDict> onDisk = readFile();
        // With nothing to write, this is a plain reload. An unreadable file leaves the values in
        // memory as they are and still counts as success.
        if (changedKeys.isEmpty()) {
            if (onDisk)
                values = *onDisk;
            return true;
        }
        // Comes after the reload case, so a domain without a file fails only once something was
        // set in it.
        if (filePath.isEmpty()) {
            Log::line(u"##### user defaults: a domain without a file name is kept in memory only"_s);
            return false;
        }
        // The file's current content is the base, not the values in memory. If the file now holds
        // a=1, b=3 while memory has a=5, b=2 and only "a" was changed here, the result is a=5,
        // b=3. An unreadable file gives no base, so the values in memory take its place and the
        // write replaces the file.
        PlistDict merged = onDisk ? *onDisk : values;
        for (const QString& key : std::as_const(changedKeys)) {
            if (const PlistValue* value = values.find(key))
                merged.insert(key, *value);
            else
                merged.remove(key);
        }
        QString reason;
        // A failed write returns with changedKeys intact, so the next synchronize() tries the same
        // changes again.
        if (!PropertyList::writeFile(filePath, merged, PropertyList::Format::Xml, &reason)) {
            Log::line(u"##### user defaults: fail to write \"%1\" (%2)"_s.arg(Log::nameForLog(filePath), reason));
            return false;
        }
        // Memory takes over the merged result, and with it the other processes' changes.
        values = std::move(merged);
        changedKeys.clear();
        return true;
    }
};

// A domain name becomes a file name in the defaults folder; one that could leave the folder or
// hide the file gets no file.
QString domainFilePath(const QString& directory, const QString& domain)
{
    if (domain.isEmpty() || domain.startsWith(u'.') || domain.contains(u'/'))
        return {};
    return directory + u'/' + domain + u".plist"_s;
}

// The system's UI languages in order of preference, as the platform names them ("en-US", "ja").
PlistArray systemLanguages()
{
    QStringList names;
    // The locale names "C" and "POSIX" are no languages and count as "en". Duplicates keep their
    // first place: "C", "en", "de" becomes "en", "de".
    for (QString name : QLocale::system().uiLanguages()) {
        if (name == u"C"_s || name == u"POSIX"_s)
            name = u"en"_s;
        if (!names.contains(name))
            names.append(name);
    }
    if (names.isEmpty())
        names.append(u"en"_s);
    PlistArray languages;
    for (const QString& name : std::as_const(names))
        languages.emplace_back(name);
    return languages;
}

// Tells the user, on the main thread, that a domain's file could not be written: until it can,
// every change lives only as long as the process.
void tellWriteFailure(const QString& filePath)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // Holds its own copy of the path, since a queued call runs after this function has returned.
    const auto show = [filePath] {
        const Bundle& bundle = Bundle::mainBundle();
        Alert alert;
        alert.setMessageText(bundle.localizedString(u"The settings could not be saved."_s));
        alert.setInformativeText(cocoaFormat(
            bundle.localizedString(u"The file \"%@\" could not be written. Settings changed from now on are kept "
                                   u"only until the application quits."_s),
            filePath));
        alert.runModal();
    };
    // On the main thread the alert runs before this function returns; from another thread it is
    // queued and the caller goes on at once.
    if (QThread::currentThread() == application->thread())
        show();
    else
        QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
}

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<UserDefaults>& sharedInstance()
{
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

} // namespace

// The mutex guards the three sources of values. The directory and domain are set in the
// constructor and not changed afterwards, so they are read without it.
struct UserDefaults::Private {
    mutable std::mutex mutex;
    QString directory;
    QString domain;
    PlistDict registered;
    Domain application;
    Domain global;

    // The caller must hold the mutex, which is not recursive. The first source that has the key
    // wins, even if its value has an unexpected type; a key found nowhere gives a null value.
    PlistValue objectForKeyLocked(const QString& key) const
    {
        for (const PlistDict* dict : {&application.values, &global.values, &registered}) {
            if (const PlistValue* value = dict->find(key))
                return *value;
        }
        return {};
    }
};

UserDefaults& UserDefaults::standardUserDefaults()
{
    const std::lock_guard lock(sharedMutex());
    std::unique_ptr<UserDefaults>& instance = sharedInstance();
    if (!instance) {
        // The bundle identifier names the domain; the application name steps in when it is empty.
        // The choice is made once, when the instance is created.
        QString domain = Bundle::mainBundle().bundleIdentifier();
        if (domain.isEmpty())
            domain = QCoreApplication::applicationName();
        instance = std::make_unique<UserDefaults>(domain);
    }
    return *instance;
}

void UserDefaults::resetStandardUserDefaults()
{
    // Ends the life of references handed out earlier, and changes not yet synchronized are lost,
    // because the destructor writes nothing. The next call for the standard defaults reads the
    // files anew.
    const std::lock_guard lock(sharedMutex());
    sharedInstance().reset();
}

QString UserDefaults::defaultsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/FernHarbour"_s;
}

UserDefaults::UserDefaults(const QString& domain, const QString& directory) : d(std::make_unique<Private>())
{
    d->directory = directory;
    d->domain = domain;
    d->application.filePath = domainFilePath(directory, domain);
    d->global.filePath = domainFilePath(directory, QString::fromUtf16(kGlobalDomain));
    // A file that cannot be read leaves its domain empty at the start.
    for (Domain* stored : {&d->application, &d->global}) {
        if (std::optional<PlistDict> values = stored->readFile())
            stored->values = std::move(*values);
    }
    // Registered rather than stored, so a language list in either file takes precedence over the
    // system's.
    d->registered.insert(kAppleLanguagesKey, systemLanguages());
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::domain() const
{
    return d->domain;
}

void UserDefaults::registerDefaults(const PlistDict& defaults)
{
    const std::lock_guard lock(d->mutex);
    // Adds to what was registered before; a repeated key takes the newer value.
    for (const auto& [key, value] : defaults)
        d->registered.insert(key, value);
}

PlistValue UserDefaults::objectForKey(const QString& key) const
{
    const std::lock_guard lock(d->mutex);
    return d->objectForKeyLocked(key);
}

bool UserDefaults::isStored(const QString& key) const
{
    // Looks at the application's domain alone: a key that only the global domain or the registered
    // defaults hold gives false, although objectForKey() finds it.
    const std::lock_guard lock(d->mutex);
    return d->application.values.contains(key);
}

PlistValue UserDefaults::registeredValue(const QString& key) const
{
    const std::lock_guard lock(d->mutex);
    return d->registered.value(key);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    // Numbers and other types are not converted; they give a null string, as a missing key does.
    const PlistValue value = objectForKey(key);
    return value.isString() ? value.toString() : QString();
}

namespace {

// A kept frame beyond these bounds is no frame of a real screen.
constexpr int kMaxFrameCoordinate = 100'000;

QString frameKey(const QString& name)
{
    return u"NSWindow Frame "_s + name;
}

} // namespace

std::optional<QRect> UserDefaults::frameForAutosaveName(const QString& name) const
{
    // Expects "x y width height": "10 20 800 600" becomes a rectangle at (10, 20) of 800 by 600. A
    // missing key gives no parts and so no frame.
    const QStringList parts = stringForKey(frameKey(name)).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        // The bounds themselves are allowed, and negative positions are valid, as on a screen to
        // the left of the main one. The size is checked for being positive further down.
        if (!ok || numbers[i] > kMaxFrameCoordinate || numbers[i] < -kMaxFrameCoordinate)
            return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

void UserDefaults::setFrameForAutosaveName(const QRect& frame, const QString& name)
{
    const QStringList parts{QString::number(frame.x()), QString::number(frame.y()), QString::number(frame.width()),
                            QString::number(frame.height())};
    setObject(parts.join(u' '), frameKey(name));
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return objectForKey(key).toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return objectForKey(key).toInt64();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toDouble();
}

PlistArray UserDefaults::arrayForKey(const QString& key) const
{
    return objectForKey(key).toArray();
}

PlistDict UserDefaults::dictionaryForKey(const QString& key) const
{
    return objectForKey(key).toDict();
}

void UserDefaults::setObject(const PlistValue& value, const QString& key)
{
    // Changes memory only; the file follows at the next synchronize().
    const std::lock_guard lock(d->mutex);
    d->application.set(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    // Removes the application's own value. A global or registered value for the same key becomes
    // visible again.
    setObject(PlistValue(), key);
}

PlistValue UserDefaults::globalObjectForKey(const QString& key) const
{
    const std::lock_guard lock(d->mutex);
    return d->global.values.value(key);
}

void UserDefaults::setGlobalObject(const PlistValue& value, const QString& key)
{
    const std::lock_guard lock(d->mutex);
    d->global.set(key, value);
}

bool UserDefaults::synchronize()
{
    bool written = true;
    QStringList untold;
    {
        const std::lock_guard lock(d->mutex);
        // The folder has to exist before either domain writes its file.
        Folders::createPrivateFolders(d->directory);
        // Both domains are tried even if the first one fails; the result is true only when both
        // succeed.
        for (Domain* stored : {&d->application, &d->global}) {
            if (stored->synchronize()) {
                // A success clears the flag, so that a later failure is told to the user again.
                stored->failureTold = false;
                continue;
            }
            written = false;
            // Repeated failures of the same file raise one alert. A domain without a file name is
            // only logged, as there is no path to show.
            if (!stored->failureTold && !stored->filePath.isEmpty()) {
                stored->failureTold = true;
                untold.append(stored->filePath);
            }
        }
    }
    // Outside the lock: the alert's modal session may let other code reach the defaults.
    for (const QString& filePath : std::as_const(untold))
        tellWriteFailure(filePath);
    return written;
}

} // namespace Platform
