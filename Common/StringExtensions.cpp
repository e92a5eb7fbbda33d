#include "Common/StringExtensions.h"

#include "Platform/AppleScriptString.h"
#include "Platform/CocoaFormat.h"
#include "Platform/PropertyList.h"
#include "Platform/SystemInfo.h"
#include "Platform/TextDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kYenSign = u'\u00A5';

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The bytes of the run of ASCII characters from pos, each "%XX" escape as the byte it names and
// every other character as itself, moving pos to the end of the text or the next character
// beyond ASCII; nullopt when an escape of the run is malformed.
std::optional<QByteArray> takeByteRun(const QString& text, qsizetype& pos)
{
    QByteArray bytes;
    while (pos < text.size() && text[pos].unicode() < 0x80) {
        if (text[pos] != u'%') {
            bytes.append(char(text[pos++].unicode()));
            continue;
        }
        if (pos + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigitValue(text[pos + 1]);
        const int low = hexDigitValue(text[pos + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        pos += 3;
    }
    return bytes;
}

} // namespace

QString escape(const QString& text)
{
    // The yen sign is the backslash of Japanese system fonts and is written as one.
    return Platform::AppleScriptString::escape(QString(text).replace(kYenSign, u'\\'));
}

QString urlEncodedString(const QString& text, Platform::StringEncoding encoding)
{
    QByteArray bytes =
        Platform::TextCodec::encode(text, encoding).value_or(Platform::TextCodec::encodeLossy(text, encoding));
    if (bytes.isEmpty() && !text.isEmpty())
        bytes = text.toUtf8();
    // QByteArray's default set left unencoded is exactly the unreserved set of URIs.
    return QString::fromLatin1(bytes.toPercentEncoding());
}

// A multi-byte character may be spelt by escapes and plain characters together ("%83A" in code
// page 932), so each run of bytes is decoded whole, with one decoder for the text.
QString urlDecodedString(const QString& text, Platform::StringEncoding encoding)
{
    Platform::TextDecoder decoder(encoding);
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype start = pos;
        const std::optional<QByteArray> bytes = takeByteRun(text, pos);
        if (!bytes)
            return text;
        const QStringView run = QStringView(text).sliced(start, pos - start);
        if (!run.contains(u'%')) {
            result += run;
        } else if (const std::optional<QString> decoded = decoder.decode(*bytes)) {
            result += *decoded;
        } else {
            return text;
        }
        if (pos < text.size())
            result += text[pos++];
    }
    return result;
}

std::optional<Platform::PlistValue> restoreFromXMLString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Text never holds a binary property list; only the XML form is read.
    if (bytes.startsWith("bplist"))
        return std::nullopt;
    return Platform::PropertyList::read(bytes);
}

bool boolValueIfString(const Platform::PlistValue& value)
{
    if (value.isString())
        return value.toString().compare(u"True"_s, Qt::CaseInsensitive) == 0;
    return value.toBool();
}

qsizetype lengthByBytes(const QString& text)
{
    return Platform::TextCodec::lengthByBytes(text, Platform::SystemInfo::shared().defaultCStringEncoding());
}

QString toAllowedForWindows(const QString& text, const QString& replacement)
{
    static const QString kNotAllowed = u"\\/:;,*?\"<>|"_s;
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (kNotAllowed.contains(c))
            result += replacement;
        else
            result += c;
    }
    return result;
}

QString toClassicPath(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return u""_s;
    QStringList names = QDir::cleanPath(info.absoluteFilePath()).split(u'/', Qt::SkipEmptyParts);
    // The root is the outermost name collected; it is dropped unless it is the only one.
    if (names.isEmpty())
        names << QStorageInfo::root().displayName();
    // The colon separates names here, so a name's own colon is written as a slash.
    for (QString& name : names)
        name.replace(u':', u'/');
    if (info.isDir())
        names << QString();
    return names.join(u':');
}

QString SizeToString(quint64 byteCount)
{
    constexpr quint64 kKiB = 1024;
    constexpr quint64 kMiB = kKiB * 1024;
    constexpr quint64 kGiB = kMiB * 1024;
    if (byteCount < kKiB)
        return QString::number(byteCount) + u'B';
    if (byteCount < kMiB)
        return QString::number(byteCount / kKiB) + u" KB"_s;
    if (byteCount < kGiB)
        return Platform::cocoaFormat(u"%.1f MB"_s, double(byteCount) / double(kMiB));
    return Platform::cocoaFormat(u"%.1f GB"_s, double(byteCount) / double(kGiB));
}
