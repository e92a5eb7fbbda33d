#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <optional>

// One place to print: a print server reached over HTTP or, in the older form, an AppleTalk
// entity. The record is a typed view over its dictionary, which is also its stored form; there
// is no other state. Copying a record copies the dictionary, so a copy is independent.
//
// A null QString stands for "no value": string setters ignore it and the class operations answer
// nullopt for it. The password is held here in memory only; whatever persists a destination's
// dictionary must leave the "password" entry out and keep it in the credential store.
class DestinationInfo {
public:
    DestinationInfo() = default;

    // A record over a copy of the dictionary; nullopt unless the value is a dictionary.
    static std::optional<DestinationInfo> destinationInfoWithDictionary(const Platform::PlistValue& dictionary);
    // A record parsed from the text form; nullopt for a null text and for one whose fields hold
    // a name that isValidName refuses. A malformed text fills the record as far as its fields
    // reach.
    static std::optional<DestinationInfo> destinationInfoWithString(const QString& text);

    // The one rule for the names a record holds (printer, display, host and AppleTalk names),
    // applied wherever a name enters: no control character (C0, DEL, C1), no line or paragraph
    // separator, nothing the stored forms cannot hold (U+FFFE, U+FFFF, an unpaired surrogate),
    // and no white space at the start, which the text form's reader drops. Trailing blanks are
    // kept by the text form and allowed. An empty name passes; emptiness is checked where a name
    // is required.
    static bool isValidName(const QString& name);
    // Whether every name the record holds passes isValidName.
    bool hasValidNames() const;

    // The record's own dictionary, not a copy.
    Platform::PlistDict& toDictionary() { return _dictionary; }
    const Platform::PlistDict& toDictionary() const { return _dictionary; }

    // "zone\ttype\tobject\tiotType\tiotSubType" and, for a print-server destination, "\tdisplay
    // name". No escaping and no trailing line end.
    QString toString() const;
    // "DestinationInfo: " and the dictionary's description with the password masked; diagnostics.
    QString description() const;

    // String getters give "" when the key is absent and convert a stored value of another kind to
    // text; number getters give 0 and flags NO when absent.
    QString nbpZone() const;
    void setNbpZone(const QString& value);
    QString nbpType() const;
    void setNbpType(const QString& value);
    QString nbpObject() const;
    void setNbpObject(const QString& value);
    int iotType() const;
    void setIotType(int value);
    int iotSubType() const;
    void setIotSubType(int value);
    QString httpDestinationName() const;
    void setHttpDestinationName(const QString& value);
    bool isUseProxy() const;
    void setIsUseProxy(bool value);
    QString proxyHost() const;
    void setProxyHost(const QString& value);
    int proxyPort() const;
    void setProxyPort(int value);
    bool isUseAuthentication() const;
    void setIsUseAuthentication(bool value);
    QString userName() const;
    void setUserName(const QString& value);
    QString password() const;
    void setPassword(const QString& value);
    QString hostName() const;
    void setHostName(const QString& value);
#ifdef FERN_LAUNCHER_BUILD
    // The 5-character product code; the text form does not write it.
    QString nbpProduct() const;
    void setNbpProduct(const QString& value);
#endif

    // YES for a print-server destination: every destination of the printing application, and in
    // the launcher exactly those whose "nbpType" is "http".
    bool isHttpType() const;
    // The display name of a print-server destination, else the printer name.
    QString objectNameForDisplay() const;
    // The title of the destination's item in destination popups: the display name of a
    // print-server destination; in the launcher "zone:object" for any other.
    QString popupName() const;
    // Same printer name, entity type and zone (exact strings), and in the launcher the same
    // product code; NO for nullptr.
    bool isEqualTonNbpTuple(const DestinationInfo* other) const;

#ifdef FERN_LAUNCHER_BUILD
    // Lookups in the launcher's product table (ProductTable::read, afresh on every call), by the
    // record's "iotType:iotSubType" entry. A missing table or entry gives "".
    QString iotName() const;
    QString ppdFileName() const;
    QString panesTreeFileName() const;
    QString convertTableFileName() const;
    // Sets "iotType" and "iotSubType" from the first entry in file order whose "matchPrefix"
    // begins "nbpObject"; 0 and 0 when none does.
    void setupIotType();
    // The part of "nbpObject" between its first and second "/"; a null string without both.
    QString iotNumber() const;
    // The product entry keyed "iotType:iotSubType"; nullopt when the table or the key is missing
    // or the entry is not a dictionary.
    std::optional<Platform::PlistDict> _infomationsForIot() const;
    // The entry's value for the key: a string as it stands, a dictionary by the launcher's
    // CFBundleShortVersionString; "" for anything else and for every miss.
    QString _iotInfomationForKey(const QString& key) const;
    // The type (subType NO) or sub-type (YES) in the key of the first entry whose "matchPrefix"
    // begins the text. The key must hold a non-empty part before a ":"; 0 otherwise and when no
    // entry matches.
    static int _stringToIotType(const QString& text, bool subType);
#endif

private:
    QString _stringForKey(const QString& key, const QString& defaultValue) const;
    int _intValueForKey(const QString& key, int defaultValue) const;
    void _setInt(int value, const QString& key);
    void _setString(const QString& value, const QString& key);
    void _setDictionary(const Platform::PlistDict& dictionary);

    Platform::PlistDict _dictionary;
};
