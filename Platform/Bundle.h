#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace Platform {

// An application or plug-in bundle laid out as X.app/Contents/{Info.plist, MacOS, Resources,
// PlugIns}. Localised resources live in Resources/<lang>.lproj; string tables are XML property
// list dictionaries named "<table>.strings".
class Bundle {
public:
    // The bundle that holds the running executable (<exe dir>/../..), unless a test set one.
    static Bundle& mainBundle();
    // Replaces the main bundle in place, so references to it stay valid (tests; not while other
    // threads use the main bundle).
    static void setMainBundlePath(const QString& bundlePath);

    // A bundle at the path, or nullopt when it has no Contents folder.
    static std::optional<Bundle> bundleWithPath(const QString& bundlePath);

    explicit Bundle(const QString& bundlePath);
    Bundle(const Bundle&);
    Bundle& operator=(const Bundle&);
    ~Bundle();

    QString bundlePath() const;
    QString contentsPath() const;
    QString resourcePath() const;
    QString plugInsPath() const;
    QString executablePath() const; // Contents/MacOS/<CFBundleExecutable>
    QString bundleIdentifier() const;

    const PlistDict& infoDictionary() const;
    PlistValue infoValue(const QString& key) const;

    // The path of "<name>.<type>" (type may be empty) in Resources or, failing that, in the
    // preferred localisation's folder; "" when there is none.
    QString pathForResource(const QString& name, const QString& type) const;
    // The path of the image resource of the name, as given or with one of the usual image
    // extensions; "" when there is none.
    QString pathForImageResource(const QString& name) const;
    // Every resource of the type in Resources (and the given sub-folder), sorted by file name.
    QStringList pathsForResourcesOfType(const QString& type, const QString& subdirectory = {}) const;

    // The text for the key in the table ("Localizable" when empty) of the preferred localisation,
    // then of "en"; the key itself when no table has it.
    QString localizedString(const QString& key, const QString& table = {}) const;

    // Localisations in order of preference: the first entries of "AppleLanguages" that the bundle
    // has, then "en".
    QStringList preferredLocalizations() const;

private:
    struct Private;
    std::shared_ptr<Private> d;
};

} // namespace Platform
