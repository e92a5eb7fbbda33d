/*
 * Accepts a text of at most 128 UTF-8 bytes that holds something besides separators. Both
 * conversions run the base class first, then unescape for showing or escape for storing.
 */
#include "Common/MailAddressFormatter.h"

#include <algorithm>

QString MailAddressFormatter::stringForObjectValue(const Platform::PlistValue& value) const
{
    return _escapeConverter.unEscape(ValidationFormatter::stringForObjectValue(value));
}

bool MailAddressFormatter::getObjectValue(Platform::PlistValue* value, const QString& text,
                                          QString* errorDescription) const
{
    if (!ValidationFormatter::getObjectValue(value, text, errorDescription) || !value->isString())
        return false;
    *value = Platform::PlistValue(_escapeConverter.escape(value->toString()));
    return true;
}

bool MailAddressFormatter::isValid(const QString& text) const
{
    // Bytes count, not characters: 64 letters of two bytes each fill the limit, and a 65th is
    // refused.
    if (text.toUtf8().size() > kMaxUtf8Bytes)
        return false;
    const auto isSeparator = [](QChar c) { return c == u';' || c == u',' || c.isSpace(); };
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return !isSeparator(c); });
}
