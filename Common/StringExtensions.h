#pragma once

#include "Platform/PlistValue.h"
#include "Platform/TextCodec.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// Text services shared by the whole system.

// The text made safe for the inside of an AppleScript string literal: a double quote gets a
// backslash before it; a backslash or a yen sign (U+00A5) becomes two backslashes.
QString escape(const QString& text);

// Percent encoding of a CGI form value: the text's bytes in the encoding, every byte but the
// unreserved ASCII letters, digits and "-._~" written as "%" and two upper-case hex digits.
// Characters the encoding cannot hold are sent as its substitute.
QString urlEncodedString(const QString& text, Platform::StringEncoding encoding);
// Every percent escape replaced by the byte it names, and each run of ASCII characters holding
// escapes decoded whole in the encoding (so a character may be spelt by escapes and plain
// characters together); the text itself when an escape is malformed or a run is not valid in the
// encoding.
QString urlDecodedString(const QString& text, Platform::StringEncoding encoding);

// The property list that the text, read as XML property-list text in UTF-8, describes; nullopt
// when it is none.
std::optional<Platform::PlistValue> restoreFromXMLString(const QString& text);

// For a string, YES exactly when it is "True" ignoring case; otherwise the value's own boolean.
bool boolValueIfString(const Platform::PlistValue& value);

// The number of bytes of the text in the system's default C-string encoding, each character it
// cannot hold counted as its one-byte substitute.
qsizetype lengthByBytes(const QString& text);

// The text with each of \ / : ; , * ? " < > | replaced by the replacement.
QString toAllowedForWindows(const QString& text, const QString& replacement);

// The colon-separated form of an existing item's path: the names from the outermost folder to
// the item, the outermost (the file system's root) dropped when there is more than one, and a
// final ":" for a folder. "" when nothing exists at the path.
QString toClassicPath(const QString& path);

// The size text of the progress window: "512B", "3 KB", "1.5 MB", "2.0 GB" (C locale).
QString SizeToString(quint64 byteCount);
