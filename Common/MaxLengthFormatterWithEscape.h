#pragma once

#include "Common/MaxLengthFormatter.h"
#include "Common/StringEscapeConverter.h"

// Shows the stored value unescaped and stores the shown text escaped, by the pairs given with
// replace() (attachEscapeRule gives the system's rule).
class MaxLengthFormatterWithEscape : public MaxLengthFormatter {
public:
    using MaxLengthFormatter::MaxLengthFormatter;

    void replace(const QString& original, const QString& escaped) { _escapeConverter.replace(original, escaped); }

    QString stringForObjectValue(const Platform::PlistValue& value) const override
    {
        return _escapeConverter.unEscape(MaxLengthFormatter::stringForObjectValue(value));
    }
    bool getObjectValue(Platform::PlistValue* value, const QString& text, QString* errorDescription) const override
    {
        if (!MaxLengthFormatter::getObjectValue(value, text, errorDescription) || !value->isString())
            return false;
        *value = Platform::PlistValue(_escapeConverter.escape(value->toString()));
        return true;
    }

private:
    StringEscapeConverter _escapeConverter;
};
