/*
 * Adds a set of allowed characters, fixed at construction, to the refusals of its base class.
 */
#pragma once

#include "Common/MaxBytesFormatterWithEscape.h"

// The escaping formatter that also refuses characters outside its set.
class MaxBytesFormatterWithEscapeAndCharacterSet : public MaxBytesFormatterWithEscape {
public:
    MaxBytesFormatterWithEscapeAndCharacterSet(quint32 minimum, quint32 maximum, const QString& characterSet)
        : MaxBytesFormatterWithEscape(minimum, maximum), _characterSet(characterSet)
    {
    }

    const QString& characterSet() const { return _characterSet; }
    bool containNotAllowedCharactor(const QString& text) const override
    {
        // The base's check still applies, so the set can only add refusals: a character it lists
        // may be refused there all the same.
        return MaxBytesFormatterWithEscape::containNotAllowedCharactor(text) ||
               holdsCharacterOutside(text, _characterSet);
    }

private:
    QString _characterSet;
};
