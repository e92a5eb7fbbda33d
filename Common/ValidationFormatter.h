#pragma once

#include "Common/MaxBytesFormatterWithCharacterSet.h"

// A bytes formatter with a validity test at the end of editing in place of the minimum check:
// a text that is not valid keeps the focus with the formatter's message.
class ValidationFormatter : public MaxBytesFormatterWithCharacterSet {
public:
    ValidationFormatter(quint32 minBytes, quint32 maxBytes, const QString& characterSet, const QString& message)
        : MaxBytesFormatterWithCharacterSet(minBytes, maxBytes, characterSet), _messageString(message)
    {
    }

    virtual bool isValid(const QString&) const { return true; }
    std::optional<EditingRefusal> textShouldEndEditing(const EndOfEditing& field) const override;

private:
    QString _messageString;
};
