#pragma once

#include "Platform/PlistValue.h"

#include <QRect>
#include <QString>
#include <memory>
#include <optional>

namespace Platform {

// User defaults: one domain per application (its bundle identifier), a global domain shared by
// all applications, and registered defaults that are never stored. Each stored domain is one XML
// property list "<domain>.plist" under $XDG_CONFIG_HOME/FernHarbour/ (the global domain's file is
// "NSGlobalDomain.plist"), written atomically by synchronize().
// "AppleLanguages" is registered from the system's UI languages, so a stored value wins.
class UserDefaults {
public:
    static constexpr const char16_t* kGlobalDomain = u"NSGlobalDomain";

    // The defaults of the main bundle's identifier, created on first use.
    static UserDefaults& standardUserDefaults();
    // Drops the shared instance so that the next call reads the files again (tests).
    static void resetStandardUserDefaults();
    // The folder that holds the domain files.
    static QString defaultsDirectory();

    explicit UserDefaults(const QString& domain, const QString& directory = defaultsDirectory());
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString domain() const;

    void registerDefaults(const PlistDict& defaults);

    // Search order: the application domain, the global domain, the registered defaults.
    PlistValue objectForKey(const QString& key) const;
    // True when the application domain itself stores the key.
    bool isStored(const QString& key) const;
    // The registered value alone.
    PlistValue registeredValue(const QString& key) const;

    QString stringForKey(const QString& key) const; // "" unless a string is found
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    PlistArray arrayForKey(const QString& key) const; // empty unless an array is found
    PlistDict dictionaryForKey(const QString& key) const;

    void setObject(const PlistValue& value, const QString& key); // a nil value removes the key
    void removeObjectForKey(const QString& key);

    // A window's frame saved under its autosave name, kept as "NSWindow Frame <name>" with the
    // text "x y width height" (C locale). nullopt when none is kept or the text is no frame.
    std::optional<QRect> frameForAutosaveName(const QString& name) const;
    void setFrameForAutosaveName(const QRect& frame, const QString& name);

    // The global domain, shared by every application of the system.
    PlistValue globalObjectForKey(const QString& key) const;
    void setGlobalObject(const PlistValue& value, const QString& key);

    // Writes the changed domains; false when a write failed. The first failure of a domain's
    // file (again after a write succeeded) is told to the user in an alert naming the file, on
    // the main thread; a call from another thread queues it there.
    bool synchronize();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Platform
