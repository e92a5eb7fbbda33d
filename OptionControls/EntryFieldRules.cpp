/*
 * Decides which texts an entry field accepts and turns texts into numbers and back. One table of
 * decimal units supplies the formats and the number of decimals, and isNumFormat picks its pattern
 * by that number. The checks run as a chain in which the first broken rule refuses the text, and
 * an empty text passes them all. The text check reuses the typing filter for page lists, so a
 * change to that filter affects both.
 */
#include "OptionControls/EntryFieldRules.h"

#include "Platform/CocoaFormat.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace EntryFieldRules {

namespace {

// anchoredPattern groups the pattern before anchoring it, so each side of an alternation has to
// cover the whole text, not just a part of it.
bool wholeMatch(const QString& text, const QString& pattern)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

// The decimal number units with their display format, the C format of their range limits and the
// decimals typed; every other code is an integer or a text type.
struct DecimalUnit {
    quint32 unit;
    const char16_t* format;
    const char16_t* cFormat;
    int decimals;
};
constexpr DecimalUnit kDecimalUnits[] = {
    {1, u"%.02f", u"%.2f", 2},
    {3, u"%.01f", u"%.01f", 1},
    {4, u"%.02f", u"%.2f", 2},
    {5, u"%.03f", u"%.03f", 3},
};
// Stands in for every code without a row, text types included, so decimalUnit can always return a
// reference to a constant.
constexpr DecimalUnit kWholeUnit = {0, u"%.0f", u"%.0f", 0};

const DecimalUnit& decimalUnit(quint32 unit)
{
    for (const DecimalUnit& row : kDecimalUnits) {
        if (row.unit == unit)
            return row;
    }
    return kWholeUnit;
}

} // namespace

QString unitFormat(quint32 unit)
{
    return QString::fromUtf16(decimalUnit(unit).format);
}

QString unitCFormat(quint32 unit)
{
    return QString::fromUtf16(decimalUnit(unit).cFormat);
}

int typedDecimals(quint32 unit)
{
    return decimalUnit(unit).decimals;
}

bool isNumberUnit(quint32 unit)
{
    return unit <= 6;
}

// The comparison is exact and case-sensitive; any other string, an empty one included, becomes the
// default text type.
quint32 unitOfTextType(const QString& textType)
{
    if (textType == u"EMAIL"_s)
        return kUnitEmail;
    if (textType == u"ASCII"_s)
        return kUnitAscii;
    if (textType == u"NUMOFPAGE"_s)
        return kUnitPageList;
    if (textType == u"SPTTEXT"_s)
        return kUnitSptText;
    return kUnitDefaultText;
}

double numberOf(const QString& text)
{
    // Only the start of the text has to be a number: "12.5mm" reads as 12.5, and "1,5" as 1
    // because the comma ends the match.
    static const QRegularExpression leading(u"^\\s*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?"_s);
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    const double number = match.captured(0).trimmed().toDouble();
    return std::isfinite(number) ? number : std::copysign(std::numeric_limits<double>::max(), number);
}

double commaReading(const QString& text)
{
    // For "1,5" the plain reading is 1 and the replaced one 1.5, so 1.5 wins. Comparing magnitudes
    // makes "-1,5" give -1.5 and not -1.
    const double plain = numberOf(text);
    const double replaced = numberOf(QString(text).replace(u',', u'.'));
    return std::fabs(replaced) > std::fabs(plain) ? replaced : plain;
}

QString printed(double number, const QString& format)
{
    return Platform::cocoaFormat(format, number);
}

bool isNumFormat(const QString& text, const NumberField& field)
{
    if (text.isEmpty())
        return true;
    const bool decimals = typedDecimals(field.unit) > 0;
    // Every part of these patterns is optional, so unfinished input such as "-" or "1." passes and
    // typing can go on.
    const QString pattern = !decimals            ? u"-?[0-9]*"_s
                            : field.decimalComma ? u"-?[0-9]*[,]?[0-9]*"_s
                                                 : u"-?[0-9]*[.]?[0-9]*"_s;
    if (!wholeMatch(text, pattern))
        return false;
    const bool negative = text.startsWith(u'-');
    if (field.minimum >= 0 && negative)
        return false;
    // The minus sign is free but the decimal separator counts: with maxDigit 4, "-12.5" passes
    // with five characters and "123.5" does not.
    if (text.size() > qsizetype(field.maxDigit) + (negative ? 1 : 0))
        return false;
    const qsizetype point = text.indexOf(u'.');
    if (decimals && point >= 0 && text.size() - point - 1 > typedDecimals(field.unit))
        return false;
    if (field.strict && field.minimum > 0 && text.startsWith(u'0'))
        return false;
    return !field.strict || text.toUtf8().size() == text.size();
}

bool isTextFormatForPageNum(const QString& text, quint32 unit, quint32 maxDigit)
{
    if (text.isEmpty())
        return true;
    // The first pattern wants a dash or a digit from 1 to 9 at the start. The second refuses a
    // text that ends in a doubled dash or comma, which catches the pair as it is typed: "1-"
    // passes, "1--" does not.
    if (unit == kUnitPageList)
        return wholeMatch(text, u"(-|[1-9])([0-9-,]*)"_s) && !wholeMatch(text, u"(.)*(-){2}|(.)*(,){2}"_s) &&
               text.size() <= qsizetype(maxDigit);
    if (unit == kUnitSptText)
        return text.size() <= qsizetype(maxDigit);
    // The other types are not limited here, not even in length; isTextFormat applies their rules.
    return true;
}

bool isTextFormat(const QString& text, quint32 unit, quint32 maxDigit, bool sptTextAsPageList)
{
    if (text.isEmpty())
        return true;
    const bool pageList = unit == kUnitPageList || (sptTextAsPageList && unit == kUnitSptText);
    if (unit == kUnitEmail &&
        !wholeMatch(text, u"[0-9a-zA-Z][0-9a-zA-Z_+-.]+@[0-9a-zA-Z][0-9a-zA-Z_.-]+.[0-9a-zA-Z]+"_s))
        return false;
    // The page-list rule of the typing filter stands for the page-list types.
    if (pageList && !isTextFormatForPageNum(text, kUnitPageList, maxDigit))
        return false;
    // Applies to the types with no rule of their own above, which includes "SPTTEXT" when the
    // caller does not want it read as a page list.
    if (unit != kUnitEmail && !pageList && !wholeMatch(text, u"[A-Z0-9a-z._%+-]*"_s))
        return false;
    return text.size() <= qsizetype(maxDigit);
}

// An empty text answers true as well, since none_of holds for an empty range.
bool hasNoDigit(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace EntryFieldRules
