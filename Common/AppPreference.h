#pragma once

#include "Common/PreferenceKeys.h"
#include "FernLoft/DestinationInfo.h"
#include "Platform/OutsideFile.h"
#include "Platform/ParsedFileCache.h"
#include "Platform/PlistValue.h"
#include "Platform/SharedInstance.h"
#include "Platform/TextCodec.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The process-wide keeper of the application's installation facts and stored choices: the
// product's entry of the "miscellaneous" resource, the folders of favorites, profiles and spot
// colours, the destination lists in user defaults (passwords in the credential store), the
// current destination, the popups, profile files and the applet hand-over.
//
// Every operation that takes an application name uses the bundle's "CFBundleName" for a null one.
class AppPreference {
public:
    // Upper size of a profile file, in bytes.
    static constexpr qint64 kMaxProfileBytes = 1024 * 1024;
    // The packed system version from which the newer folder layout applies.
    static constexpr int kSystemVersion10_7 = 0x1070;

    static AppPreference& sharedInstance();

    // The encoding of all text exchanged with the print server.
    Platform::StringEncoding stringEncodingForServer() const;

    // Entries of the product's "miscellaneous" dictionary; null (or empty) when missing.
    QString ppdFileNameWithAppName(const QString& appName = {}) const;
    QString panesTreeFileNameWithAppName(const QString& appName = {}) const;
    QString convertTableFileNameWithAppName(const QString& appName = {}) const;
    QStringList supportedIotTypesWithAppName(const QString& appName = {}) const;
    QString nbpTypeWithAppName(const QString& appName = {}) const;
    // "VK FernHarbour for <suffix>"; null when the product has no suffix.
    QString optionWindowTitleWithAppName(const QString& appName = {}) const;

    // The device type that favorites files carry.
    static constexpr int destinationIotType() { return PreferenceKeys::kDestinationIotType; }
    // The bundle's first preferred localization is "Japanese" or "ja"; worked out on first use.
    bool isJapanesePreferred() const;

    const std::optional<DestinationInfo>& getDestinationInfo() const { return _destinationInfo; }
    void setDestinationInfo(const DestinationInfo& info) { _destinationInfo = info; }

    // The stored list under the key, each destination with its password back from the credential
    // store (or from a "password" entry of older data); non-dictionary elements are dropped;
    // nullopt when the key is absent. The launcher's build asks no credential store.
    std::optional<QList<DestinationInfo>> destinationInfoListForKey(const QString& key) const;
    // Stores the list without passwords and synchronizes; each password goes to the credential
    // store, and the secrets of destinations that left the list, or lost their password, are removed.
    // A secret of older data found under "<paramName>@<nbpZone>" moves to the list's own account.
    // The launcher's build drops a "password" entry and touches no credential store.
    void saveDestinationInfoList(const QList<DestinationInfo>& list, const QString& key);
    // The credential-store account of a destination in the list under the key: the defaults
    // domain, the key, the display name and the server address, each percent-encoded, joined by "/".
    static QString credentialAccount(const DestinationInfo& info, const QString& key);

    // Folders of each kind (one path, or none when the product's folder names are missing),
    // created when asked.
    QStringList favoriteFolderPathArray(bool create) const;
    QStringList profileFolderPathArray(bool create) const;
    QStringList spotColorFolderPathArray(bool create) const;
    QStringList spotColorDataUserFolderPathArray(bool create) const;
    // The first folder of the kind, or the home folder when there is none.
    QString firstProfileFolder(bool create) const;
    QString firstSpotColorFolder(bool create) const;
    QString firstSpotColorDataUserFolder(bool create) const;
    // Every favorites file of the favorite folders (created when missing).
    QStringList arrayForFavoritePath() const;
    // The visible profile or favorites files of one folder.
    static QStringList _pathArrayForOneProfileFolder(const QString& folder);
    static QStringList _pathArrayForOneFavoriteFolder(const QString& folder);

    // Writes a favorite into the first favorite folder and returns its path; nullopt when nothing
    // was written (no name, no options, a name that is not a plain file name, or a failed write;
    // the caller then shows "Error" with "msgFailToSaveFavorite").
    std::optional<QString> saveFavoriteOnFavoriteDirectory(const QString& name, const QString& comment,
                                                           const std::optional<Platform::PlistDict>& content);
    // The key=value lines of a profile file; nullopt for an empty path or an unreadable file
    // (*failure, when given, says why the door refused it; None otherwise).
    // Throws Platform::Exception "File not found" when nothing is at the path.
    std::optional<Platform::PlistDict>
    profileDictionaryWithContentsOfFile(const QString& path, Platform::OutsideFileFailure* failure = nullptr) const;

    // Hands a saved applet's path and script to the applet template application. Returns at once
    // when the template is not among the resources; throws Platform::Exception when the hand-over fails.
    void makeDroplet(const QString& appletPath, const QString& script);

private:
    friend class Platform::SharedInstance<AppPreference>;
    AppPreference();

    // The value under the key of the application's "miscellaneous" entry (the bundle's own for a
    // null name; in the launcher the version's sub-dictionary of it when there is one).
    Platform::PlistValue _infomationsForAppType(const QString& appName, const QString& key) const;
    static Platform::PlistDict _entryForVersion(const Platform::PlistDict& entry, bool ownEntry);
    static std::optional<QList<DestinationInfo>> _storedDestinationInfoList(const QString& key);
    static void _storeDestinationArray(const Platform::PlistArray& stored, const QString& key);
    QString _productFolderNameWithAppName(const QString& appName) const;
    QString _subFolderNameWithAppName(const QString& appName) const;
    QStringList _subFolderPathArray(const QString& kind, bool create) const;
    QString _firstFolder(const QStringList& folders) const;
    static void _createDirectoryRecursively(const QString& path);
    bool _writeHandOverFile(const QString& path, const QString& text) const;

    std::optional<DestinationInfo> _destinationInfo;
    // The product's "miscellaneous" resource, read again when its file changes.
    Platform::ParsedFileCache<Platform::PlistDict> m_miscellaneous;
    mutable std::optional<bool> _japanesePreferred;
};
