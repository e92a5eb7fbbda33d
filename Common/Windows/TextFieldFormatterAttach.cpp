/*
 * Gives a line edit a byte or length limit and a hint that states it. Each attach function picks
 * the formatter class by whether a character set was passed, installs it through
 * TextFieldFormatting, and then writes the hint from the same limit.
 */
#include "Common/Windows/TextFieldFormatterAttach.h"

#include "Common/EscapeRule.h"
#include "Common/MaxBytesFormatterWithCharacterSet.h"
#include "Common/MaxLengthFormatterWithEscapeAndCharacterSet.h"
#include "Common/Windows/TextFieldFormatting.h"
#include "Platform/CocoaFormat.h"

#include <QLineEdit>

void attachMaxBytesFormatter(QLineEdit* field, quint32 maxBytes, const QString& placeholderFormat,
                             const QString& allowedCharacters)
{
    if (!field)
        return;
    // Null and empty differ: QString() means no character set, while an empty, non-null string
    // still selects the character-set formatter.
    if (allowedCharacters.isNull())
        TextFieldFormatting::setMaxBytesFormatter<MaxBytesFormatter>(field, maxBytes);
    else
        TextFieldFormatting::setMaxBytesFormatter<MaxBytesFormatterWithCharacterSet>(field, maxBytes,
                                                                                     allowedCharacters);
    setPlaceholderStringAndToolTip(field, maxBytes, placeholderFormat);
}

void attachMaxLengthFormatterWithEscape(QLineEdit* field, quint32 maxLength, const QString& placeholderFormat,
                                        const QString& allowedCharacters)
{
    if (!field)
        return;
    // Both branches pass the newly installed formatter to attachEscapeRule, so the rule applies to
    // the object the field will use.
    if (allowedCharacters.isNull())
        attachEscapeRule(*TextFieldFormatting::setMaxLengthFormatter<MaxLengthFormatterWithEscape>(field, maxLength));
    else
        attachEscapeRule(*TextFieldFormatting::setMaxLengthFormatter<MaxLengthFormatterWithEscapeAndCharacterSet>(
            field, maxLength, allowedCharacters));
    setPlaceholderStringAndToolTip(field, maxLength, placeholderFormat);
}

void setPlaceholderStringAndToolTip(QLineEdit* field, qint64 number, const QString& format)
{
    if (!field || format.isNull())
        return;
    const QString text = Platform::cocoaFormat(format, number);
    // TextFieldFormatting::endEditing hands this tool tip to the formatter when it judges the
    // finished text.
    field->setToolTip(text);
    field->setPlaceholderText(text);
}
