/*
 * Serialises a value tree to XML property list text by recursion: append writes leaves itself and
 * passes arrays and dictionaries to appendContainer, which calls append for each item one level
 * deeper. All of them add to the one m_out buffer. The first value that cannot be written makes
 * every level return false, and write then drops the partial text and returns an empty array.
 */
#include "Platform/XmlPropertyListWriter.h"

#include "Platform/PropertyList.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// Characters XML 1.0 holds in no form, not even as a character reference.
bool xmlCannotHold(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

QByteArray realText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    // Shortest digits that read back as the same double: 0.1 gives "0.1". A whole value such as
    // 3.0 gives "3", and the surrounding element still marks it as a real.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QByteArray XmlPropertyListWriter::write(const PlistValue& value)
{
    XmlPropertyListWriter writer;
    writer.m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                   "<plist version=\"1.0\">\n";
    // A nil root fails the whole write, whereas a nil inside a container is only skipped.
    if (value.isNull() || !writer.append(value, 0))
        return {};
    writer.m_out += "</plist>\n";
    return writer.m_out;
}

void XmlPropertyListWriter::indent(int depth)
{
    m_out.append(depth, '\t');
}

bool XmlPropertyListWriter::appendText(const QString& text)
{
    // An unpaired surrogate would come out as U+FFFD.
    if (!text.isValidUtf16())
        return false;
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // One such character fails the text, and so the document; it is not dropped silently.
        if (xmlCannotHold(c.unicode()))
            return false;
        switch (c.unicode()) {
        case u'&':
            escaped += "&amp;"_L1;
            break;
        case u'<':
            escaped += "&lt;"_L1;
            break;
        case u'>':
            escaped += "&gt;"_L1;
            break;
        case u'\r':
            // A reader turns a raw carriage return into a line feed.
            escaped += "&#13;"_L1;
            break;
        default:
            escaped += c;
        }
    }
    // Converted in one go, since the loop copies UTF-16 units and a surrogate pair must be encoded
    // together.
    m_out += escaped.toUtf8();
    return true;
}

bool XmlPropertyListWriter::append(const PlistValue& value, int depth)
{
    indent(depth);
    switch (value.type()) {
    case PlistValue::Type::Null:
        return false;
    case PlistValue::Type::Boolean:
        m_out += value.toBool() ? "<true/>\n" : "<false/>\n";
        return true;
    case PlistValue::Type::Integer:
        m_out += "<integer>" + QByteArray::number(value.toInt64()) + "</integer>\n";
        return true;
    case PlistValue::Type::Real:
        m_out += "<real>" + realText(value.toDouble()) + "</real>\n";
        return true;
    case PlistValue::Type::String:
        m_out += "<string>";
        if (!appendText(value.toString()))
            return false;
        m_out += "</string>\n";
        return true;
    case PlistValue::Type::Data:
        m_out += "<data>" + value.toData().toBase64() + "</data>\n";
        return true;
    case PlistValue::Type::Date: {
        QDateTime date = value.toDate().toUTC();
        date.setTime(QTime(date.time().hour(), date.time().minute(), date.time().second()));
        // Checked after the conversion to UTC, which can change the year: 9999-12-31 23:30 at one
        // hour behind UTC falls in year 10000 and is refused. An invalid date reports year 0 and
        // fails too.
        if (date.date().year() < 1 || date.date().year() > 9999)
            return false;
        m_out += "<date>" + date.toString(Qt::ISODate).toLatin1() + "</date>\n";
        return true;
    }
    case PlistValue::Type::Array:
    case PlistValue::Type::Dict:
        return appendContainer(value, depth);
    }
    return false;
}

// Nil values have no form in a property list; inside containers they are left out.
bool XmlPropertyListWriter::appendContainer(const PlistValue& value, int depth)
{
    // depth counts the containers around this one, 0 for the root, so at most kMaxDepth of them
    // nest, the limit the reader also keeps.
    if (depth >= PropertyList::kMaxDepth)
        return false;
    const QByteArray name = value.isArray() ? "array" : "dict";
    // Taken after append has indented the line, so cutting back to here keeps the tabs.
    const qsizetype emptyEnd = m_out.size();
    m_out += '<' + name + ">\n";
    bool any = false;
    if (value.isArray()) {
        for (const PlistValue& item : value.toArray()) {
            if (item.isNull())
                continue;
            if (!append(item, depth + 1))
                return false;
            any = true;
        }
    } else {
        for (const auto& [key, item] : value.toDict()) {
            // Skipped before its key is written, as a key without a value would make the reader
            // refuse the dictionary.
            if (item.isNull())
                continue;
            indent(depth + 1);
            m_out += "<key>";
            if (!appendText(key))
                return false;
            m_out += "</key>\n";
            if (!append(item, depth + 1))
                return false;
            any = true;
        }
    }
    // Reached for an empty container and for one holding only nils: an array of two nils becomes
    // "<array/>", replacing the start tag already written.
    if (!any) {
        m_out.truncate(emptyEnd);
        m_out += '<' + name + "/>\n";
        return true;
    }
    indent(depth);
    m_out += "</" + name + ">\n";
    return true;
}

} // namespace Platform
