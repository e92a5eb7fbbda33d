#pragma once

// The stored names that the web-service client reads.
#include <QString>

namespace PrintServiceKeys {

using namespace Qt::StringLiterals;

// User defaults: the preferred languages, whose first entry picks the font list's language.
inline const QString kAppleLanguages = u"AppleLanguages"_s;
// String table: the first entry of the job folder list.
inline const QString kCommonFolder = u"#共通"_s;

} // namespace PrintServiceKeys
