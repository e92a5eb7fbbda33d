#pragma once

#include "Platform/SystemInfo.h"

#include <QString>

// Makes the system's default C-string encoding the Japanese code page 932 while it lives (a
// Japanese UI language), so that byte limits count two bytes for a kanji; isSet() says whether it
// took.
class JapaneseCStringEncoding {
public:
    JapaneseCStringEncoding() { Platform::SystemInfo::shared().setUiLanguage(QStringLiteral("ja")); }
    ~JapaneseCStringEncoding() { Platform::SystemInfo::shared().reset(); }
    JapaneseCStringEncoding(const JapaneseCStringEncoding&) = delete;
    JapaneseCStringEncoding& operator=(const JapaneseCStringEncoding&) = delete;

    bool isSet() const
    {
        return Platform::SystemInfo::shared().defaultCStringEncoding() == Platform::StringEncoding::ShiftJIS;
    }
};
