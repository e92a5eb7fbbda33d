#pragma once

#include <QString>

// Decimal texts of numbers, always in the C locale.
class DecimalText {
public:
    // The value written with six decimals (as "%f" does), then rounded half away from zero to
    // the given number of places and written with exactly that many ("2.50" for 2.499999996, 2).
    static QString roundedPlain(double value, int places);
    // The value's plain decimal form: no exponent, no trailing zeros ("125", "0.3", "-12.5"),
    // to 15 significant digits.
    static QString plain(double value);
    // The value written by a number-format pattern such as "0", "0.0", "#0.00" or "0.0#": the
    // '0's before the point give the minimum integer digits, the '0's and '#'s after it the
    // minimum and maximum fraction digits. A tie in the value's shortest decimal text rounds to the
    // even digit ("1.2" for 1.25 and "0.0"). Grouping and other pattern symbols are not used.
    static QString withPattern(double value, const QString& pattern);
};
