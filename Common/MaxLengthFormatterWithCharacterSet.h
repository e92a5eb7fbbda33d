#pragma once

#include "Common/MaxLengthFormatter.h"

// Also refuses every character that is not in the set of allowed characters.
class MaxLengthFormatterWithCharacterSet : public MaxLengthFormatter {
public:
    MaxLengthFormatterWithCharacterSet(quint32 minimum, quint32 maximum, const QString& characterSet)
        : MaxLengthFormatter(minimum, maximum), _characterSet(characterSet)
    {
    }

    const QString& characterSet() const { return _characterSet; }
    bool containNotAllowedCharactor(const QString& text) const override
    {
        return MaxLengthFormatter::containNotAllowedCharactor(text) || holdsCharacterOutside(text, _characterSet);
    }

private:
    QString _characterSet;
};
