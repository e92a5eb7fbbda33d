#pragma once

#include "Common/MaxBytesFormatter.h"

// Also refuses every character that is not in the set of allowed characters.
class MaxBytesFormatterWithCharacterSet : public MaxBytesFormatter {
public:
    MaxBytesFormatterWithCharacterSet(quint32 minimum, quint32 maximum, const QString& characterSet)
        : MaxBytesFormatter(minimum, maximum), _characterSet(characterSet)
    {
    }

    const QString& characterSet() const { return _characterSet; }
    bool containNotAllowedCharactor(const QString& text) const override
    {
        return MaxBytesFormatter::containNotAllowedCharactor(text) || holdsCharacterOutside(text, _characterSet);
    }

private:
    QString _characterSet;
};
