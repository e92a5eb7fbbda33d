#pragma once

#include <QString>
#include <QtGlobal>

class QLineEdit;

// The helpers that windows call when they load, to give their fields the system's limits.

// Installs MaxBytesFormatterWithCharacterSet with the allowed set, or MaxBytesFormatter for a
// null set (minimum 0), then setPlaceholderStringAndToolTip. Nothing for a null field.
void attachMaxBytesFormatter(QLineEdit* field, quint32 maxBytes, const QString& placeholderFormat,
                             const QString& allowedCharacters);
// Installs MaxLengthFormatterWithEscapeAndCharacterSet with the set, or MaxLengthFormatterWithEscape
// for a null set, gives it the escape rule, then setPlaceholderStringAndToolTip.
void attachMaxLengthFormatterWithEscape(QLineEdit* field, quint32 maxLength, const QString& placeholderFormat,
                                        const QString& allowedCharacters);
// The format filled with the number becomes the field's tool tip and placeholder text; nothing
// when field or format is null.
void setPlaceholderStringAndToolTip(QLineEdit* field, qint64 number, const QString& format);
