/*
 * Supplies the permissive defaults of the formatter base: strings pass unchanged in both
 * directions, other values show as null text, and every partial edit is allowed.
 */
#include "Common/TextFieldFormatter.h"

TextFieldFormatter::~TextFieldFormatter() = default;

QString TextFieldFormatter::stringForObjectValue(const Platform::PlistValue& value) const
{
    return value.isString() ? value.toString() : QString();
}

bool TextFieldFormatter::getObjectValue(Platform::PlistValue* value, const QString& text, QString*) const
{
    if (!value)
        return false;
    *value = Platform::PlistValue(text);
    return true;
}

bool TextFieldFormatter::isPartialStringValid(const QString&, TextRange, const QString&, TextRange) const
{
    return true;
}
