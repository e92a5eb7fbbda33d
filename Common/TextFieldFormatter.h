#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <optional>

// A range of a field's text in UTF-16 code units.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const TextRange&) const = default;
};

// A field's text with its selection.
struct EditedText {
    QString text;
    TextRange selection;
};

// What a field tells its formatter when editing is about to end.
struct EndOfEditing {
    QString text;               // null when the field has no text
    bool hasFieldEditor = true; // the field is being edited
    bool windowVisible = true;
    bool enabled = true;
    QString title;   // the "title" of the field's represented object; null without one
    QString toolTip; // the field's tool tip
};

// Why a field may not end editing: the text of the sheet that keeps the focus in the field.
struct EditingRefusal {
    QString message;
    bool beep = false;
};

// The widget-free half of a text-field formatter: it decides, and the field wrapper of the
// window library applies the decisions while the user types and when editing ends.
class TextFieldFormatter {
public:
    virtual ~TextFieldFormatter();

    // The text shown for a stored value; null when the value shows nothing.
    virtual QString stringForObjectValue(const Platform::PlistValue& value) const;
    // The value stored for a shown text: the text itself. False without a place for the result.
    virtual bool getObjectValue(Platform::PlistValue* value, const QString& text, QString* errorDescription) const;
    // Whether a keystroke or paste may change the original text into the partial one.
    virtual bool isPartialStringValid(const QString& partial, TextRange proposedSelectedRange, const QString& original,
                                      TextRange originalSelectedRange) const;

    virtual void didBeginEditing(const EditedText& current) = 0;
    // Nothing when the candidate is accepted; otherwise the text and selection to go back to
    // (after a beep).
    virtual std::optional<EditedText> didChange(const EditedText& candidate) = 0;
    // Nothing when editing may end.
    virtual std::optional<EditingRefusal> textShouldEndEditing(const EndOfEditing& field) const = 0;
};
