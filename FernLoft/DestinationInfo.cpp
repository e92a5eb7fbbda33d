/*
 * Keeps one print destination as a dictionary of keyed values and converts it to and from a line
 * of TAB-separated text. Two factories fill a fresh record from a dictionary or from text; the
 * getters and setters then go through small private helpers that look up or insert one key, so the
 * dictionary is the state they share. Text parsing walks a table that fixes the field order,
 * stores through the same helpers and checks the names last. With FERN_LAUNCHER_BUILD a record
 * also has a product code, and its type decides whether it is an HTTP destination.
 */
#include "FernLoft/DestinationInfo.h"

#include "FernLoft/DestinationKeys.h"

#include <QStringView>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using namespace DestinationKeys;

namespace {

// The fields of the text form, in their order; a field without a key is read and ignored.
struct TextFormField {
    const QString* key;
    bool isInteger;
};
const TextFormField kTextFormFields[] = {
    {&kNbpZone, false},
    {&kNbpType, false},
    {&kNbpObject, false},
    {&kIotType, true},
    {&kIotSubType, true},
    {&kParamName, false},
#ifdef FERN_LAUNCHER_BUILD
    // The launcher's readers take the product code from the eleventh field.
    {nullptr, false},
    {nullptr, false},
    {nullptr, false},
    {nullptr, false},
    {&kNbpProduct, false},
#endif
};

// What a string getter gives for an absent key.
const QString kNoText = u""_s;

// The integer value of a field: leading decimal digits with an optional sign, 0 when there are
// none; out-of-range values saturate to the 32-bit limits.
int leadingInt(QStringView field)
{
    // The sign moves the start by one place and is applied only after the digits are read: "-12x"
    // gives -12, while "x12" and a lone "-" give 0.
    qsizetype i = 0;
    const bool negative = i < field.size() && field[i] == u'-';
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
        ++i;
    qint64 value = 0;
    // One above the largest int, which is the magnitude of the smallest. Capping there after each
    // digit keeps value * 10 within 64 bits for any field length.
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = std::min(kLimit, value * 10 + (field[i].unicode() - u'0'));
    // The cap itself fits only a negative result: "9999999999" is capped at 2147483648 and then
    // lowered to 2147483647.
    value = negative ? -value : std::min(value, kLimit - 1);
    return int(value);
}

// The launcher and the applets never write a line end after the text form, but a file read
// whole may carry one, and a file with CR LF line ends split at its line feeds leaves the CR.
QStringView withoutTrailingLineEnd(QStringView text)
{
    // The pair is tested first, since removing just its line feed would leave a CR on the last
    // field, and isRefusedInName refuses a CR in a name. At most one line end is removed.
    if (text.endsWith(u"\r\n"))
        return text.chopped(2);
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        return text.chopped(1);
    return text;
}

bool isRefusedInName(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFFFE || c == 0xFFFF;
}

// The names of a record, as its getters give them.
const QString* const kNameKeys[] = {&kNbpZone, &kNbpType, &kNbpObject, &kParamName, &kHostName};

} // namespace

std::optional<DestinationInfo> DestinationInfo::destinationInfoWithDictionary(const Platform::PlistValue& dictionary)
{
    if (!dictionary.isDict())
        return std::nullopt;
    DestinationInfo info;
    info._setDictionary(dictionary.toDict());
    return info;
}

std::optional<DestinationInfo> DestinationInfo::destinationInfoWithString(const QString& text)
{
    // A text that is empty but not null goes on and gives a record with no entries, because empty
    // names are valid.
    if (text.isNull())
        return std::nullopt;
    // White space and line ends (TAB included) are skipped before every field, so an empty field
    // yields nothing and every later field moves up one place; a field's leading blanks are
    // dropped and its trailing ones kept.
    const QStringView line = withoutTrailingLineEnd(text);
    DestinationInfo info;
    qsizetype pos = 0;
    for (const TextFormField& field : kTextFormFields) {
        // This loop also steps over the TAB that ended the previous field, as pos is left on it.
        // "A\t\tB" thus gives the zone "A" and the type "B".
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        // The keys of the remaining fields stay absent, so their getters give "" or 0.
        if (pos == line.size())
            break;
        qsizetype tab = line.indexOf(u'\t', pos);
        // The last field has no TAB after it and runs to the end of the line. The value cannot be
        // empty, as line[pos] is not white space.
        if (tab < 0)
            tab = line.size();
        const QStringView value = line.mid(pos, tab - pos);
        pos = tab;
        if (!field.key)
            continue;
        if (field.isInteger)
            info._setInt(leadingInt(value), *field.key);
        else
            info._setString(value.toString(), *field.key);
    }
    if (!info.hasValidNames())
        return std::nullopt;
    return info;
}

bool DestinationInfo::isValidName(const QString& name)
{
    // The UTF-16 is checked first, which lets the scan below look at one code unit at a time.
    // front() must not be called on an empty string, hence the isEmpty test before it.
    if (!name.isValidUtf16() || (!name.isEmpty() && name.front().isSpace()))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return isRefusedInName(c.unicode()); });
}

bool DestinationInfo::hasValidNames() const
{
    // Reads through the same conversion as the getters, so a number stored under a name's key is
    // judged by its text, and an absent name counts as empty and passes.
    return std::all_of(std::begin(kNameKeys), std::end(kNameKeys),
                       [this](const QString* key) { return isValidName(_stringForKey(*key, kNoText)); });
}

QString DestinationInfo::toString() const
{
    QString text = nbpZone() + u'\t' + nbpType() + u'\t' + nbpObject() + u'\t' + QString::number(iotType()) + u'\t' +
                   QString::number(iotSubType());
    if (isHttpType())
        text += u'\t' + httpDestinationName();
    return text;
}

QString DestinationInfo::description() const
{
    // The masking is done on a copy, which leaves the record's own password untouched. The mask
    // has a fixed length and so does not show how long the password is.
    Platform::PlistDict shown = _dictionary;
    if (shown.contains(kPassword))
        shown.insert(kPassword, u"********"_s);
    return u"DestinationInfo: "_s + shown.description();
}

QString DestinationInfo::nbpZone() const
{
    return _stringForKey(kNbpZone, kNoText);
}
void DestinationInfo::setNbpZone(const QString& value)
{
    _setString(value, kNbpZone);
}
QString DestinationInfo::nbpType() const
{
    return _stringForKey(kNbpType, kNoText);
}
void DestinationInfo::setNbpType(const QString& value)
{
    _setString(value, kNbpType);
}
QString DestinationInfo::nbpObject() const
{
    return _stringForKey(kNbpObject, kNoText);
}
void DestinationInfo::setNbpObject(const QString& value)
{
    _setString(value, kNbpObject);
}
int DestinationInfo::iotType() const
{
    return _intValueForKey(kIotType, 0);
}
void DestinationInfo::setIotType(int value)
{
    _setInt(value, kIotType);
}
int DestinationInfo::iotSubType() const
{
    return _intValueForKey(kIotSubType, 0);
}
void DestinationInfo::setIotSubType(int value)
{
    _setInt(value, kIotSubType);
}
QString DestinationInfo::httpDestinationName() const
{
    return _stringForKey(kParamName, kNoText);
}
void DestinationInfo::setHttpDestinationName(const QString& value)
{
    _setString(value, kParamName);
}
bool DestinationInfo::isUseProxy() const
{
    // The setter stores flags as the integers 1 and 0, but any nonzero number reads as set.
    return _intValueForKey(kIsUseProxy, 0) != 0;
}
void DestinationInfo::setIsUseProxy(bool value)
{
    _setInt(value ? 1 : 0, kIsUseProxy);
}
QString DestinationInfo::proxyHost() const
{
    return _stringForKey(kProxyHost, kNoText);
}
void DestinationInfo::setProxyHost(const QString& value)
{
    _setString(value, kProxyHost);
}
int DestinationInfo::proxyPort() const
{
    return _intValueForKey(kProxyPort, 0);
}
void DestinationInfo::setProxyPort(int value)
{
    _setInt(value, kProxyPort);
}
bool DestinationInfo::isUseAuthentication() const
{
    return _intValueForKey(kIsUseAuthentication, 0) != 0;
}
void DestinationInfo::setIsUseAuthentication(bool value)
{
    _setInt(value ? 1 : 0, kIsUseAuthentication);
}
QString DestinationInfo::userName() const
{
    return _stringForKey(kUserName, kNoText);
}
void DestinationInfo::setUserName(const QString& value)
{
    _setString(value, kUserName);
}
QString DestinationInfo::password() const
{
    return _stringForKey(kPassword, kNoText);
}
void DestinationInfo::setPassword(const QString& value)
{
    _setString(value, kPassword);
}
QString DestinationInfo::hostName() const
{
    return _stringForKey(kHostName, kNoText);
}
void DestinationInfo::setHostName(const QString& value)
{
    _setString(value, kHostName);
}

#ifdef FERN_LAUNCHER_BUILD
QString DestinationInfo::nbpProduct() const
{
    return _stringForKey(kNbpProduct, kNoText);
}
void DestinationInfo::setNbpProduct(const QString& value)
{
    _setString(value, kNbpProduct);
}

bool DestinationInfo::isHttpType() const
{
    return nbpType() == u"http";
}

QString DestinationInfo::popupName() const
{
    return isHttpType() ? httpDestinationName() : nbpZone() + u':' + nbpObject();
}

bool DestinationInfo::isEqualTonNbpTuple(const DestinationInfo* other) const
{
    // The null test comes first because the rest reads through the pointer. Display name, proxy
    // and login are not compared, so records that differ only in those count as equal; a missing
    // key equals an empty string.
    return other && nbpProduct() == other->nbpProduct() && nbpObject() == other->nbpObject() &&
           nbpType() == other->nbpType() && nbpZone() == other->nbpZone();
}
#else
bool DestinationInfo::isHttpType() const
{
    // The printing application sends only to print servers, whatever "nbpType" holds.
    return true;
}

QString DestinationInfo::popupName() const
{
    return httpDestinationName();
}

bool DestinationInfo::isEqualTonNbpTuple(const DestinationInfo* other) const
{
    return other && nbpObject() == other->nbpObject() && nbpType() == other->nbpType() && nbpZone() == other->nbpZone();
}
#endif

QString DestinationInfo::objectNameForDisplay() const
{
    return isHttpType() ? httpDestinationName() : nbpObject();
}

QString DestinationInfo::_stringForKey(const QString& key, const QString& defaultValue) const
{
    const Platform::PlistValue* value = _dictionary.find(key);
    return value ? value->toString() : defaultValue;
}

int DestinationInfo::_intValueForKey(const QString& key, int defaultValue) const
{
    const Platform::PlistValue* value = _dictionary.find(key);
    return value ? value->toInt() : defaultValue;
}

void DestinationInfo::_setInt(int value, const QString& key)
{
    _dictionary.insert(key, Platform::PlistValue(value));
}

void DestinationInfo::_setString(const QString& value, const QString& key)
{
    // A null string leaves an earlier entry as it was, while "" replaces it: after
    // setHostName(u"a"_s), setHostName(QString()) still leaves "a".
    if (!value.isNull())
        _dictionary.insert(key, Platform::PlistValue(value));
}

void DestinationInfo::_setDictionary(const Platform::PlistDict& dictionary)
{
    _dictionary = dictionary;
}
