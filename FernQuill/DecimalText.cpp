/*
 * Turns doubles into decimal text: rounded to a number of places, to about fifteen significant
 * digits, or shaped by a pattern of 0 and #. Each works on the digits QString::number prints, and
 * the last two share the trimming of trailing zeros.
 */
#include "FernQuill/DecimalText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPrintfDecimals = 6;

qint64 powerOfTen(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

QString withoutTrailingZeros(QString text, int minimumFraction = 0)
{
    const qsizetype point = text.indexOf(u'.');
    // Whole numbers leave here, or 100 would be trimmed to 1.
    if (point < 0)
        return text;
    while (text.size() - point - 1 > minimumFraction && text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

QString DecimalText::roundedPlain(double value, int places)
{
    places = qBound(0, places, kPrintfDecimals);
    // Work on the six-decimal text as an exact count of millionths, as the text itself is decimal.
    const QString printed = QString::number(value, 'f', kPrintfDecimals);
    const bool negative = printed.startsWith(u'-');
    const QString digits = QString(printed).remove(u'-').remove(u'.');
    const qint64 millionths = digits.toLongLong();
    const qint64 unit = powerOfTen(kPrintfDecimals - places);
    qint64 scaled = millionths / unit;
    // Halves go away from zero, as the sign was set aside: 2.345 at two places is 2345000
    // millionths, unit 10000, so 234 with 5000 left becomes 235 and prints 2.35.
    if ((millionths % unit) * 2 >= unit)
        ++scaled;
    const qint64 scale = powerOfTen(places);
    QString text = QString::number(scaled / scale);
    if (places > 0)
        text += u'.' + QString::number(scaled % scale).rightJustified(places, u'0');
    return negative && scaled != 0 ? u'-' + text : text;
}

QString DecimalText::plain(double value)
{
    if (value == 0 || !std::isfinite(value))
        return u"0"_s;
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    // Magnitude 3 (1234.5) leaves 11 decimals, fifteen digits in all; below 1e-6 the cap of 20
    // cuts that short.
    const int decimals = qBound(0, 14 - magnitude, 20);
    return withoutTrailingZeros(QString::number(value, 'f', decimals));
}

QString DecimalText::withPattern(double value, const QString& pattern)
{
    const qsizetype point = pattern.indexOf(u'.');
    const QString integerPart = point < 0 ? pattern : pattern.left(point);
    const QString fractionPart = point < 0 ? QString() : pattern.mid(point + 1);
    // Pattern 0.0# gives one or two decimals: 2 becomes 2.0 and 2.346 becomes 2.35.
    const int minimumFraction = int(fractionPart.count(u'0'));
    const int maximumFraction = minimumFraction + int(fractionPart.count(u'#'));
    const int minimumInteger = int(integerPart.count(u'0'));

    QString text = withoutTrailingZeros(QString::number(value, 'f', maximumFraction), minimumFraction);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    qsizetype integerDigits = text.indexOf(u'.');
    if (integerDigits < 0)
        integerDigits = text.size();
    // Without a 0 before the point, 0.5 prints as .5; with 00 there, 3.5 is padded to 03.5.
    if (minimumInteger == 0 && text.startsWith(u"0."_s))
        text.remove(0, 1);
    else if (integerDigits < minimumInteger)
        text.prepend(QString(minimumInteger - integerDigits, u'0'));
    return negative ? u'-' + text : text;
}
