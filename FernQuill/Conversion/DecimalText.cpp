#include "FernQuill/Conversion/DecimalText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPrintfDecimals = 6;

// Adds one unit in the last digit of a text of decimal digits and at most one point.
void incrementLastDigit(QString& digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits.at(i);
        if (c == u'.')
            continue;
        if (c != u'9') {
            digits[i] = QChar(c.unicode() + 1);
            return;
        }
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

constexpr int kSignificantDigits = 15;

QString withoutTrailingZeros(QString text, int minimumFraction = 0)
{
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text;
    while (text.size() - point - 1 > minimumFraction && text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The magnitude's shortest decimal text (the fewest digits that read back as the same number),
// rounded to the places half to even, as the platform's number formatter rounds, and given with
// exactly that many fraction digits.
QString roundedHalfEven(double magnitude, int places)
{
    QString text = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u'.';
    const qsizetype point = text.indexOf(u'.');
    const qsizetype kept = point + 1 + places;
    if (text.size() < kept)
        text += QString(kept - text.size(), u'0');
    const QStringView dropped = QStringView(text).mid(kept);
    bool roundUp = false;
    if (!dropped.isEmpty() && dropped.front() >= u'5') {
        const bool exactHalf = dropped.front() == u'5' &&
                               std::all_of(dropped.begin() + 1, dropped.end(), [](QChar c) { return c == u'0'; });
        const QChar lastKept = text.at(places > 0 ? kept - 1 : point - 1);
        roundUp = !exactHalf || (lastKept.unicode() - u'0') % 2 == 1;
    }
    text.truncate(places > 0 ? kept : point);
    if (roundUp)
        incrementLastDigit(text);
    return text;
}

} // namespace

QString DecimalText::roundedPlain(double value, int places)
{
    places = qBound(0, places, kPrintfDecimals);
    if (!std::isfinite(value))
        value = 0;
    // Round the six-decimal text itself, digit by digit, as decimal arithmetic does: exact for
    // every magnitude, with no integer range to overflow.
    QString text = QString::number(std::fabs(value), 'f', kPrintfDecimals);
    const qsizetype firstDropped = text.indexOf(u'.') + 1 + places;
    const bool roundUp = firstDropped < text.size() && text.at(firstDropped) >= u'5';
    text.truncate(places > 0 ? firstDropped : firstDropped - 1);
    if (roundUp)
        incrementLastDigit(text);
    const bool zero = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    return value < 0 && !zero ? u'-' + text : text;
}

QString DecimalText::plain(double value)
{
    if (value == 0 || !std::isfinite(value))
        return u"0"_s;
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    if (magnitude >= kSignificantDigits) {
        // Fixed notation would write every digit of the binary value; keep the significant ones
        // and fill the rest of the integer with zeros.
        const QString scientific = QString::number(std::fabs(value), 'e', kSignificantDigits - 1);
        const qsizetype e = scientific.indexOf(u'e');
        QString digits = scientific.left(e).remove(u'.');
        digits += QString(scientific.mid(e + 1).toInt() + 1 - digits.size(), u'0');
        return value < 0 ? u'-' + digits : digits;
    }
    const int decimals = qBound(0, kSignificantDigits - 1 - magnitude, 20);
    return withoutTrailingZeros(QString::number(value, 'f', decimals));
}

QString DecimalText::withPattern(double value, const QString& pattern)
{
    const qsizetype point = pattern.indexOf(u'.');
    const QString integerPart = point < 0 ? pattern : pattern.left(point);
    const QString fractionPart = point < 0 ? QString() : pattern.mid(point + 1);
    const int minimumFraction = int(fractionPart.count(u'0'));
    const int maximumFraction = minimumFraction + int(fractionPart.count(u'#'));
    const int minimumInteger = int(integerPart.count(u'0'));

    QString text = withoutTrailingZeros(roundedHalfEven(std::fabs(value), maximumFraction), minimumFraction);
    const bool negative = value < 0;
    qsizetype integerDigits = text.indexOf(u'.');
    if (integerDigits < 0)
        integerDigits = text.size();
    if (minimumInteger == 0 && text.startsWith(u"0."_s))
        text.remove(0, 1);
    else if (integerDigits < minimumInteger)
        text.prepend(QString(minimumInteger - integerDigits, u'0'));
    return negative ? u'-' + text : text;
}
