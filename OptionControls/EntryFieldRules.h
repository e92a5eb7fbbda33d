#pragma once

#include <QString>
#include <QtGlobal>

// The checks and number formats of the option entry fields, without widgets.
//
// Unit codes 0 to 6 are number units (0, 2, 6 integers; 3 one decimal; 1, 4 two; 5 three);
// codes 7 to 11 are text types ("EMAIL", "ASCII", "NUMOFPAGE", the default text, "SPTTEXT").
namespace EntryFieldRules {

inline constexpr quint32 kUnitEmail = 7;
inline constexpr quint32 kUnitAscii = 8;
inline constexpr quint32 kUnitPageList = 9;
inline constexpr quint32 kUnitDefaultText = 10;
inline constexpr quint32 kUnitSptText = 11;

// The display format of a unit ("%.02f"), and the C format that prints the range limits.
QString unitFormat(quint32 unit);
QString unitCFormat(quint32 unit);
// Decimals accepted while typing; 0 for integer units and text types.
int typedDecimals(quint32 unit);
bool isNumberUnit(quint32 unit);
// The unit code of a UI description's "text_type".
quint32 unitOfTextType(const QString& textType);

// The leading part of the text that forms a decimal number in point notation; 0 when none.
double numberOf(const QString& text);
// Of the numbers read from the text and from the text with "," replaced by ".", the one of
// larger magnitude (the first on a tie).
double commaReading(const QString& text);
// The number printed with the format (C locale).
QString printed(double number, const QString& format);

// What the number check of a field needs to know.
struct NumberField {
    quint32 unit = 0;
    quint32 maxDigit = 0;
    double minimum = 0;
    bool decimalComma = false; // the decimal-comma languages
    bool strict = true;        // the leading-zero and ASCII rules
};
bool isNumFormat(const QString& text, const NumberField& field);
// The typing filter of a text-mode field: page lists and "SPTTEXT" are limited.
bool isTextFormatForPageNum(const QString& text, quint32 unit, quint32 maxDigit);
// The text check by unit (e-mail pattern, ASCII classes, page lists), not used while typing.
bool isTextFormat(const QString& text, quint32 unit, quint32 maxDigit, bool sptTextAsPageList);
// A number text with no digit yet ("-", "-.", "-,") that typing must let through.
bool hasNoDigit(const QString& text);

} // namespace EntryFieldRules
