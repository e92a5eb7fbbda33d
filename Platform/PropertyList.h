#pragma once

#include "Platform/OutsideFile.h"
#include "Platform/PlistValue.h"

#include <QByteArray>
#include <QString>
#include <optional>

#include <sys/types.h>

namespace Platform {

// Reading and writing property lists. XML is read and written by our own code on a streaming
// reader; binary is read and written by libplist, and read only after its object graph passed
// BinaryPropertyListCheck. Numbers are read and written in the C locale whatever the user's
// language.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    // Upper size of a property-list file that is read whole.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    // Containers nested deeper than this are refused, so that no step recurses without bound.
    static constexpr int kMaxDepth = 512;
    // Upper count of the nodes a binary document may expand to (its shared objects counted at
    // every place that refers to them).
    static constexpr quint64 kMaxNodes = 256 * 1024;

    // The value the bytes describe (XML or binary, detected by content); nullopt when none.
    static std::optional<PlistValue> read(const QByteArray& bytes);
    // The same for a file, read through readOutsideFile; nullopt when it is missing, not a regular
    // file of this user or root, larger than maxBytes or not a property list. Every failure but a
    // missing file is logged; *failure (when given) says which it was.
    static std::optional<PlistValue> readFile(const QString& path, qint64 maxBytes = kMaxFileBytes,
                                              OutsideFileFailure* failure = nullptr);

    // The value's bytes; empty when it has no property-list form: nil, a date beyond what the
    // format holds, a string or key that the format cannot hold whole (a NUL character; in XML
    // also the other control characters XML 1.0 forbids). Nil values inside containers are left
    // out.
    static QByteArray write(const PlistValue& value, Format format = Format::Xml);
    // Mode of the files writeFile makes, less the file-creation mask.
    static constexpr mode_t kFileMode = 0600;
    // Replaces the file at the path through SafeFile (a link or another user's file there is
    // refused); false with the reason (when given) when the old file is still there.
    static bool writeFile(const QString& path, const PlistValue& value, Format format = Format::Xml,
                          QString* reason = nullptr);
};

} // namespace Platform
