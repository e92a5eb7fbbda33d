#pragma once

#include "Common/StringEscapeConverter.h"
#include "Common/ValidationFormatter.h"

// A list of mail addresses separated by ";", "," or blanks, at most 128 bytes of UTF-8; the
// addresses' form is not tested.
class MailAddressFormatter : public ValidationFormatter {
public:
    using ValidationFormatter::ValidationFormatter;

    static constexpr qsizetype kMaxUtf8Bytes = 128;

    void replace(const QString& original, const QString& escaped) { _escapeConverter.replace(original, escaped); }

    QString stringForObjectValue(const Platform::PlistValue& value) const override;
    bool getObjectValue(Platform::PlistValue* value, const QString& text, QString* errorDescription) const override;
    bool isValid(const QString& text) const override;

private:
    StringEscapeConverter _escapeConverter;
};
