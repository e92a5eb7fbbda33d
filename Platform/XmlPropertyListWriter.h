#pragma once

#include "Platform/PlistValue.h"

#include <QByteArray>

namespace Platform {

// Writes a value as an XML property list that XmlPropertyListReader reads back as the same value:
// text is escaped so that XML's line-end rules keep every carriage return, reals are written in
// the C locale in their shortest exact form, and dates are written in whole seconds over their
// full range. A value that XML cannot hold gives no document: a string or key with a NUL or
// another control character that XML 1.0 forbids, or a date outside years 1...9999.
class XmlPropertyListWriter {
public:
    // The document; empty when the value has no XML form (see above, and a nil root).
    static QByteArray write(const PlistValue& value);

private:
    bool append(const PlistValue& value, int depth);
    bool appendContainer(const PlistValue& value, int depth);
    bool appendText(const QString& text);
    void indent(int depth);

    QByteArray m_out;
};

} // namespace Platform
