#include "Platform/XmlPropertyListReader.h"

#include "Platform/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// The digit's value in the base, or -1.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// Decimal or "0x" hexadecimal, with an optional sign. Magnitudes up to 2^64 - 1 are read; the
// system holds signed integers, so those above the signed range saturate, and negative values
// below it are refused.
std::optional<PlistValue> integerValue(QStringView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    const bool hex = text.startsWith(u"0x"_s) || text.startsWith(u"0X"_s);
    if (hex)
        text = text.sliced(2);
    if (text.isEmpty())
        return std::nullopt;
    const int base = hex ? 16 : 10;
    quint64 magnitude = 0;
    for (const QChar c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0 || magnitude > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    constexpr quint64 kSignedMax = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        if (magnitude > kSignedMax + 1)
            return std::nullopt;
        return PlistValue(magnitude == kSignedMax + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude));
    }
    return PlistValue(qint64(std::min(magnitude, kSignedMax)));
}

// A real in the C locale, or one of the written forms of infinity and NaN.
std::optional<PlistValue> realValue(QStringView text)
{
    text = text.trimmed();
    const QString lower = text.toString().toLower();
    if (lower == "nan"_L1)
        return PlistValue(std::numeric_limits<double>::quiet_NaN());
    for (const QLatin1StringView infinity : {"infinity"_L1, "inf"_L1}) {
        if (lower == infinity || lower == u'+' + infinity)
            return PlistValue(std::numeric_limits<double>::infinity());
        if (lower == u'-' + infinity)
            return PlistValue(-std::numeric_limits<double>::infinity());
    }
    // Latin-1 conversion turns any other character into "?", which no number holds.
    bool ok = false;
    const double value = text.toLatin1().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return PlistValue(value);
}

// "YYYY-MM-DDTHH:MM:SSZ", in UTC; a date without its "Z" would depend on the local zone.
std::optional<PlistValue> dateValue(QStringView text)
{
    text = text.trimmed();
    if (!text.endsWith(u'Z'))
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return PlistValue::fromDate(date);
}

// Base64, with the line breaks and indentation writers put in.
std::optional<PlistValue> dataValue(QStringView text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            compact.append(char(c.unicode() < 0x80 ? c.unicode() : '!'));
    }
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return PlistValue(*decoded);
}

} // namespace

XmlPropertyListReader::XmlPropertyListReader(const QByteArray& bytes) : m_xml(bytes) {}

std::optional<PlistValue> XmlPropertyListReader::read(const QByteArray& bytes)
{
    return XmlPropertyListReader(bytes).document();
}

std::optional<PlistValue> XmlPropertyListReader::document()
{
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!m_xml.entityDeclarations().isEmpty())
                return std::nullopt;
            break;
        case QXmlStreamReader::StartElement:
            if (!startElement())
                return std::nullopt;
            break;
        case QXmlStreamReader::EndElement:
            if (m_xml.name() == "plist"_L1)
                m_inPlist = false;
            else if (!endContainer())
                return std::nullopt;
            break;
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace())
                return std::nullopt;
            break;
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::Invalid:
            return std::nullopt;
        default: // the declaration, comments, processing instructions
            break;
        }
    }
    if (m_xml.hasError() || !m_open.empty())
        return std::nullopt;
    return std::move(m_root);
}

bool XmlPropertyListReader::startElement()
{
    const QStringView name = m_xml.name();
    if (!m_inPlist) {
        // The document's one root element.
        m_inPlist = name == "plist"_L1 && !m_root;
        return m_inPlist;
    }
    if (name == "array"_L1 || name == "dict"_L1) {
        if (m_open.size() >= size_t(PropertyList::kMaxDepth) || (m_open.empty() && m_root))
            return false;
        m_open.push_back({name == "array"_L1 ? PlistValue(PlistArray{}) : PlistValue(PlistDict{}), std::nullopt});
        return true;
    }
    if (name == "key"_L1) {
        if (m_open.empty() || !m_open.back().value.isDict() || m_open.back().key)
            return false;
        m_open.back().key = elementText();
        return m_open.back().key.has_value();
    }
    std::optional<PlistValue> value = leafValue(name);
    return value && place(std::move(*value));
}

bool XmlPropertyListReader::endContainer()
{
    // The reader has matched the end tag to its start tag; only ours are left open here.
    if (m_open.empty() || m_open.back().key)
        return false;
    PlistValue done = std::move(m_open.back().value);
    m_open.pop_back();
    return place(std::move(done));
}

// Puts a finished value into the innermost open container, or makes it the document's value.
bool XmlPropertyListReader::place(PlistValue&& value)
{
    if (m_open.empty()) {
        if (m_root)
            return false;
        m_root = std::move(value);
        return true;
    }
    OpenContainer& parent = m_open.back();
    if (PlistArray* array = parent.value.arrayPtr()) {
        array->push_back(std::move(value));
        return true;
    }
    if (!parent.key)
        return false;
    parent.value.dictPtr()->insert(*parent.key, std::move(value));
    parent.key.reset();
    return true;
}

// The text of a leaf element up to its end tag; comments inside are skipped, CDATA is text, and
// an element inside or an entity the reader did not resolve makes it no property list.
std::optional<QString> XmlPropertyListReader::elementText()
{
    QString text;
    for (;;) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::Characters:
            text += m_xml.text();
            break;
        case QXmlStreamReader::EndElement:
            return text;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        default:
            return std::nullopt;
        }
    }
}

std::optional<PlistValue> XmlPropertyListReader::leafValue(QStringView name)
{
    // The name views the reader's buffer, which the text reading below moves on.
    const QString element = name.toString();
    const std::optional<QString> text = elementText();
    if (!text)
        return std::nullopt;
    if (element == "string"_L1)
        return PlistValue(*text);
    if (element == "integer"_L1)
        return integerValue(*text);
    if (element == "real"_L1)
        return realValue(*text);
    if (element == "true"_L1 || element == "false"_L1) {
        if (!QStringView(*text).trimmed().isEmpty())
            return std::nullopt;
        return PlistValue(element == "true"_L1);
    }
    if (element == "date"_L1)
        return dateValue(*text);
    if (element == "data"_L1)
        return dataValue(*text);
    return std::nullopt;
}

} // namespace Platform
