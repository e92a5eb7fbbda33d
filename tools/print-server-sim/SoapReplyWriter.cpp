/*
 * Builds SOAP envelopes and faults as byte strings. For a reply, envelope first applies the two
 * overrides to its own copy of the fields, then has field write them one by one; field hands
 * containers to element, which calls itself for nested values. Both kinds of reply share
 * envelopeStart and envelopeEnd, which must get the same prefix for the tags to match.
 */
#include "SoapReplyWriter.h"

#include "Common/WebService/PrintService/PrintServiceProtocol.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;
namespace Protocol = PrintServiceProtocol;

namespace {

QByteArray escaped(const QString& text)
{
    // Escapes the double quote as well as the angle brackets and the ampersand, so the result also
    // fits inside the quoted key attribute.
    return text.toHtmlEscaped().toUtf8();
}

QByteArray envelopeStart(const QByteArray& soapPrefix)
{
    // Binds xsi, xsd and vk here because the type attributes written further down use these
    // prefixes.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + soapPrefix + ":Envelope xmlns:" + soapPrefix + "=\"" +
           Protocol::kSoapEnvelopeNamespace + "\" xmlns:xsi=\"" + Protocol::kXmlSchemaInstanceNamespace +
           "\" xmlns:xsd=\"" + Protocol::kXmlSchemaNamespace + "\" xmlns:vk=\"" + Protocol::kServiceNamespace +
           "\">\n  <" + soapPrefix + ":Body>\n";
}

QByteArray envelopeEnd(const QByteArray& soapPrefix)
{
    return "  </" + soapPrefix + ":Body>\n</" + soapPrefix + ":Envelope>\n";
}

// Replaces or drops the field of that name; an absent field is appended.
void overrideField(QJsonArray& fields, const QString& name, const QString& value)
{
    // Null means that the scenario gives no such key; an empty string that is not null still
    // replaces the field's text.
    if (value.isNull())
        return;
    // Runs backwards so that a removal does not shift the entries still to be visited; duplicates
    // of the name all go.
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        if (fields[i].toArray().at(0).toString() == name)
            fields.removeAt(i);
    }
    // A replaced field moves to the end: status, x, nDetail with a new status becomes x, nDetail,
    // status.
    if (value != u"-"_s)
        fields.append(QJsonArray{name, value});
}

} // namespace

QByteArray SoapReplyWriter::type(const char* name) const
{
    // Starts with a blank so that callers can append it straight after the element's name.
    return m_typed ? QByteArray(" xsi:type=\"") + name + '"' : QByteArray();
}

QByteArray SoapReplyWriter::element(const QByteArray& name, const QByteArray& attributes, const QJsonValue& value) const
{
    // A value that is no object gives an empty one here, so the two contains() tests below simply
    // fail.
    const QJsonObject object = value.toObject();
    if (value.isString())
        return '<' + name + attributes + type("xsd:string") + '>' + escaped(value.toString()) + "</" + name + '>';
    if (object.contains(u"dict"_s)) {
        QByteArray items;
        for (const QJsonValue& pair : object.value(u"dict"_s).toArray()) {
            const QJsonArray entry = pair.toArray();
            const QByteArray key = " key=\"" + escaped(entry.at(0).toString()) + '"';
            // The pair ["a", "b"] becomes an item with key "a" around a val with the text "b";
            // ["a", null] becomes an empty item with that key.
            items += entry.at(1).isNull() ? "<item" + key + "/>"
                                          : "<item" + key + '>' + element("val", {}, entry.at(1)) + "</item>";
        }
        return '<' + name + attributes + type("vk:PropDict") + " d=\"0\">" + items + "</" + name + '>';
    }
    if (object.contains(u"list"_s)) {
        QByteArray items;
        for (const QJsonValue& entry : object.value(u"list"_s).toArray())
            items += element("item", {}, entry);
        return '<' + name + attributes + type("vk:PropArray") + " d=\"0\">" + items + "</" + name + '>';
    }
    // Numbers, booleans and null end here as an empty element, so the data file must give a number
    // as a string for its text to appear.
    return '<' + name + attributes + "/>";
}

QByteArray SoapReplyWriter::field(const QString& name, const QJsonValue& value) const
{
    if (value.toObject().contains(u"raw"_s))
        return value.toObject().value(u"raw"_s).toString().toUtf8();
    // A string directly in the response carries no type attribute even from a typed writer; only
    // strings inside containers get one through element.
    if (value.isString())
        return '<' + name.toUtf8() + '>' + escaped(value.toString()) + "</" + name.toUtf8() + '>';
    return element(name.toUtf8(), {}, value);
}

QByteArray SoapReplyWriter::envelope(const QString& responseElement, const QString& statusField, QJsonArray fields,
                                     const QString& statusWord, const QString& nDetail) const
{
    overrideField(fields, statusField, statusWord);
    overrideField(fields, u"nDetail"_s, nDetail);
    QByteArray body = "    <" + responseElement.toUtf8() + " xmlns=\"" + Protocol::kServiceNamespace + "\">\n";
    for (const QJsonValue& entry : fields)
        body += "      " + field(entry.toArray().at(0).toString(), entry.toArray().at(1)) + '\n';
    body += "    </" + responseElement.toUtf8() + ">\n";
    return envelopeStart("soap") + body + envelopeEnd("soap");
}

QByteArray SoapReplyWriter::fault(const QByteArray& prefix, const QString& text)
{
    // The fault code repeats the prefix because its text is a qualified name that must resolve to
    // the envelope's namespace.
    return envelopeStart(prefix) + "    <" + prefix + ":Fault><faultcode>" + prefix +
           ":Server</faultcode><faultstring>" + escaped(text) + "</faultstring></" + prefix + ":Fault>\n" +
           envelopeEnd(prefix);
}
