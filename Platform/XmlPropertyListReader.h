#pragma once

#include "Platform/PlistValue.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <optional>
#include <vector>

namespace Platform {

// Reads an XML property list in one pass of a streaming XML reader straight into values, in time
// linear in the document and without recursion. Nothing is fetched: the document type is read
// as text, and a document that declares entities of its own is refused, so that no entity
// expands. Containers nest at most PropertyList::kMaxDepth levels. Integers are 64-bit (above the
// signed range up to 2^64 - 1 they saturate, anything else out of range is refused), reals are
// read in the C locale, dates keep their full range, and dictionaries keep their keys in
// document order.
class XmlPropertyListReader {
public:
    static std::optional<PlistValue> read(const QByteArray& bytes);

private:
    explicit XmlPropertyListReader(const QByteArray& bytes);

    // A container being filled, with the key read for its next value.
    struct OpenContainer {
        PlistValue value;
        std::optional<QString> key;
    };

    std::optional<PlistValue> document();
    bool startElement();
    bool endContainer();
    bool place(PlistValue&& value);
    std::optional<QString> elementText();
    std::optional<PlistValue> leafValue(QStringView name);

    QXmlStreamReader m_xml;
    std::vector<OpenContainer> m_open;
    std::optional<PlistValue> m_root;
    bool m_inPlist = false;
};

} // namespace Platform
