/*
 * Adds a fixed set of allowed characters to the base's refusals. The inherited didChange reaches
 * it through the virtual check, so the set is compared with the text as typed, before escaping.
 */
#pragma once

#include "Common/MaxLengthFormatterWithEscape.h"

// The escaping formatter that also refuses characters outside its set.
class MaxLengthFormatterWithEscapeAndCharacterSet : public MaxLengthFormatterWithEscape {
public:
    MaxLengthFormatterWithEscapeAndCharacterSet(quint32 minimum, quint32 maximum, const QString& characterSet)
        : MaxLengthFormatterWithEscape(minimum, maximum), _characterSet(characterSet)
    {
    }

    const QString& characterSet() const { return _characterSet; }
    bool containNotAllowedCharactor(const QString& text) const override
    {
        // Either test is enough to refuse; with a null set only the base's counts.
        return MaxLengthFormatterWithEscape::containNotAllowedCharactor(text) ||
               holdsCharacterOutside(text, _characterSet);
    }

private:
    QString _characterSet;
};
