#pragma once

#include "Platform/PlistValue.h"

#include <initializer_list>
#include <utility>

// An option dictionary whose values are all strings, written as a list of key/value pairs.
inline Platform::PlistDict strings(std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs)
{
    Platform::PlistDict dict;
    for (const auto& [key, value] : pairs)
        dict.insert(QString::fromUtf16(key), Platform::PlistValue(QString::fromUtf16(value)));
    return dict;
}
