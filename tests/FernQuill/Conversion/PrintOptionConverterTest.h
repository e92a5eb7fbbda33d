/*
 * Shortens the converter's name to Converter and reads a dictionary entry as text for comparison.
 */
#pragma once

#include "FernQuill/Conversion/PrintOptionConverter.h"
#include "Platform/PlistValue.h"

#include <QString>

// What the converter's tests share.
using Converter = PrintOptionConverter;

inline QString at(const Platform::PlistDict& dict, const char16_t* key)
{
    return dict.value(QString::fromUtf16(key)).toString();
}
