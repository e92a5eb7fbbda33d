#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

// Writes a web-service reply envelope from the data file's entry for an operation.
//
// The data file is a JSON object keyed by operation name; each entry is a list of response
// fields [name, value] in the order they are written. A value is
//   a string                        the element's text,
//   {"dict": [[key, value], ...]}   a dictionary of pairs (a null value: a pair without "val"),
//   {"list": [value, ...]}          a list,
//   {"raw": "<xml/>"}               the text written as it stands in place of the whole element.
// Containers carry "xsi:type" with the prefix "vk" bound to the service namespace, strings
// "xsd:string", unless the writer is untyped.
class SoapReplyWriter {
public:
    explicit SoapReplyWriter(bool typed) : m_typed(typed) {}

    // The envelope around the operation's response element; statusWord/nDetail replace those
    // fields of the data ("-": left out, null: as the data says).
    QByteArray envelope(const QString& responseElement, const QString& statusField, QJsonArray fields,
                        const QString& statusWord, const QString& nDetail) const;
    static QByteArray fault(const QByteArray& prefix, const QString& text);

private:
    QByteArray field(const QString& name, const QJsonValue& value) const;
    QByteArray element(const QByteArray& name, const QByteArray& attributes, const QJsonValue& value) const;
    QByteArray type(const char* name) const;

    bool m_typed;
};
