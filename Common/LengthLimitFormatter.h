#pragma once

#include "Common/TextFieldFormatter.h"

#include <QString>

// What the byte-counting and the character-counting formatters share: a minimum and a maximum
// length, control characters refused unless enabled, and the last accepted text and selection
// that a refused change goes back to. The families differ only in how they count.
class LengthLimitFormatter : public TextFieldFormatter {
public:
    LengthLimitFormatter(quint32 minimum, quint32 maximum) : _minimum(minimum), _maximum(maximum) {}

    // YES when the text holds a character that is not allowed: unless enabled, a control
    // character (categories Cc and Cf).
    virtual bool containNotAllowedCharactor(const QString& text) const;

    const QString& undoBuffer() const { return _undoBuffer; }
    void setUndoBuffer(const QString& text) { _undoBuffer = text; }
    TextRange undoRange() const { return _undoRange; }
    void setControlCharactersEnabled(bool enabled) { _controlCharactersEnabled = enabled; }

    void didBeginEditing(const EditedText& current) override;
    std::optional<EditedText> didChange(const EditedText& candidate) override;
    // The minimum check: a text shorter than the minimum (but not empty) keeps the focus.
    std::optional<EditingRefusal> textShouldEndEditing(const EndOfEditing& field) const override;

protected:
    virtual qsizetype lengthOf(const QString& text) const = 0;
    quint32 minimum() const { return _minimum; }
    quint32 maximum() const { return _maximum; }

private:
    bool _controlCharactersEnabled = false;
    quint32 _minimum;
    quint32 _maximum;
    QString _undoBuffer;
    TextRange _undoRange;
};

// YES when a character of the text is not in the set of allowed characters. No set (a null
// text) allows every character; an empty set allows none.
bool holdsCharacterOutside(const QString& text, const QString& allowed);
