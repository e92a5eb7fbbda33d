/*
 * Turns libxml2 nodes into strings, numbers and typed objects. Two process-wide tables drive the
 * typed part: typeNameOf resolves an xsi:type through the namespace map to a name such as
 * prefix_Name, and decodeChild looks that name up in the type table for the decoder to run.
 * Without an xsi:type the caller's default decoder runs instead. The number parsers work on the
 * leading part of a text and ignore what follows it. The tables have no lock, so registration has
 * to be over before decoding starts.
 */
#include "Common/WebService/PrintService/SoapRuntime.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Being local to the function, the map is built on first use, whatever the order of static
// initialization.
QHash<QString, QString>& namespaces()
{
    static QHash<QString, QString> map;
    return map;
}

QHash<QString, SoapDecoder>& types()
{
    static QHash<QString, SoapDecoder> map;
    return map;
}

QString fromXml(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

bool isSpace(char c)
{
    // Written out rather than left to std::isspace, which depends on the locale and is undefined
    // for negative char values.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the digit run at pos.
size_t digitsAt(const std::string& text, size_t pos)
{
    // A pos at or past the end gives 0, so callers may ask about pos + 1 without a bounds check.
    size_t end = pos;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - pos;
}

} // namespace

void SoapRuntime::registerNamespace(const QString& uri, const QString& prefix)
{
    namespaces().insert(uri, prefix);
}

void SoapRuntime::registerType(const QString& typeName, SoapDecoder decoder)
{
    // The name must have the form typeNameOf builds, prefix_Name, or decodeChild never finds it; a
    // second registration of a name replaces the first.
    types().insert(typeName, decoder);
}

std::optional<QString> SoapRuntime::directText(xmlNode* node)
{
    // Each piece is appended once to the text so far: a text split by many elements stays linear.
    std::optional<QString> text;
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (!text)
                text.emplace();
            text->append(fromXml(child->content));
        }
    }
    return text;
}

std::optional<QString> SoapRuntime::attribute(xmlNode* node, const char* localName)
{
    for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (xmlStrEqual(attr->name, reinterpret_cast<const xmlChar*>(localName))) {
            xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
            // libxml2 returns null for an attribute with an empty value; it becomes "" so that
            // nullopt keeps meaning that the attribute is absent.
            const QString text = value ? fromXml(value) : QString(u""_s);
            xmlFree(value);
            return text;
        }
    }
    return std::nullopt;
}

bool SoapRuntime::hasLocalName(xmlNode* node, const char* localName)
{
    // libxml2 keeps the prefix apart from node->name, so the element matches in whatever namespace
    // it stands.
    return xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(localName));
}

std::optional<SoapValue> SoapRuntime::decodeString(xmlNode* node)
{
    const std::optional<QString> text = directText(node);
    if (!text)
        return std::nullopt;
    return SoapValue(*text);
}

std::optional<QString> SoapRuntime::typeNameOf(xmlNode* child, bool* typed)
{
    static const xmlChar kInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
    *typed = false;
    // typed is set as soon as the attribute exists, even if its prefix then resolves to nothing;
    // decodeChild needs this to tell an untyped child from one with a bad type.
    xmlChar* raw = xmlGetNsProp(child, reinterpret_cast<const xmlChar*>("type"), kInstanceNamespace);
    if (!raw)
        return std::nullopt;
    *typed = true;
    const QString value = fromXml(raw);
    xmlFree(raw);
    const QStringList pieces = value.split(u':');
    if (pieces.size() == 1)
        return value;
    const QByteArray prefix = pieces[0].toUtf8();
    // The prefix is looked up from the child outwards, since the same prefix can be bound to
    // different namespaces in one document.
    const xmlNs* ns = xmlSearchNs(child->doc, child, reinterpret_cast<const xmlChar*>(prefix.constData()));
    if (!ns || !ns->href)
        return std::nullopt;
    // A namespace outside the map forms a name of no class.
    const auto mapped = namespaces().constFind(fromXml(ns->href));
    const QString typePrefix = mapped == namespaces().cend() ? u"?"_s + fromXml(ns->href) : *mapped;
    return typePrefix + u'_' + pieces[1];
}

std::optional<SoapValue> SoapRuntime::decodeChild(xmlNode* child, SoapDecoder defaultDecoder)
{
    bool typed = false;
    const std::optional<QString> name = typeNameOf(child, &typed);
    if (!typed)
        return defaultDecoder(child);
    if (!name)
        return std::nullopt;
    const auto decoder = types().constFind(*name);
    if (decoder == types().cend())
        return std::nullopt;
    return (*decoder)(child);
}

double SoapRuntime::numberFromText(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    const std::string bytes = text->toStdString();
    size_t pos = 0;
    while (pos < bytes.size() && isSpace(bytes[pos]))
        ++pos;
    const size_t start = pos;
    if (pos < bytes.size() && (bytes[pos] == '+' || bytes[pos] == '-'))
        ++pos;
    const size_t intDigits = digitsAt(bytes, pos);
    if (intDigits == 0)
        return 0;
    pos += intDigits;
    // The dot counts only with a digit after it: "5." ends at "5", and "12.5e3x" is read as 12500.
    if (pos < bytes.size() && bytes[pos] == '.' && digitsAt(bytes, pos + 1) > 0)
        pos += 1 + digitsAt(bytes, pos + 1);
    if (pos < bytes.size() && (bytes[pos] == 'e' || bytes[pos] == 'E')) {
        size_t exponent = pos + 1;
        if (exponent < bytes.size() && (bytes[exponent] == '+' || bytes[exponent] == '-'))
            ++exponent;
        if (digitsAt(bytes, exponent) > 0)
            pos = exponent + digitsAt(bytes, exponent);
    }
    // from_chars takes no "+" and never looks at the locale.
    const size_t first = bytes[start] == '+' ? start + 1 : start;
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.data() + first, bytes.data() + pos, value);
    // An exponent too large for a double, as in "1e400", is reported as an error and gives 0, not
    // infinity.
    if (error != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

qint32 SoapRuntime::clampedInt32(double value)
{
    // NaN fails both range comparisons below, and casting it to an integer would be undefined.
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(value);
}

qint32 SoapRuntime::int32FromText(const QString& text)
{
    const std::string bytes = text.toStdString();
    size_t pos = 0;
    while (pos < bytes.size() && isSpace(bytes[pos]))
        ++pos;
    const bool negative = pos < bytes.size() && bytes[pos] == '-';
    if (pos < bytes.size() && (bytes[pos] == '+' || bytes[pos] == '-'))
        ++pos;
    qint64 value = 0;
    // The negative side reaches one further: "-2147483649" stops at 2147483648 and gives
    // -2147483648, while "2147483648" gives 2147483647.
    const qint64 limit = negative ? -qint64(std::numeric_limits<qint32>::min()) : std::numeric_limits<qint32>::max();
    // Clamping at each digit keeps value * 10 far inside 64 bits, however long the digit run is.
    for (; pos < bytes.size() && isDigit(bytes[pos]); ++pos)
        value = std::min(limit, value * 10 + (bytes[pos] - '0'));
    return qint32(negative ? -value : value);
}

std::optional<bool> SoapRuntime::booleanFromText(const std::optional<QString>& text)
{
    // An absent text equals neither word and so falls through to none.
    if (text == u"true"_s)
        return true;
    if (text == u"false"_s)
        return false;
    return std::nullopt;
}

std::optional<QString> decodeChildAsString(xmlNode* child)
{
    // A child whose xsi:type decodes to an object gives none here, not its text.
    const std::optional<SoapValue> value = SoapRuntime::decodeChild(child, &SoapRuntime::decodeString);
    const QString* text = value ? std::get_if<QString>(&*value) : nullptr;
    return text ? std::optional<QString>(*text) : std::nullopt;
}
